#include "FunctionArity.h"

#include <array>

namespace corvane_tool {
namespace {

constexpr std::size_t kAny = kAnyNumber;

constexpr std::array kFunctions = std::to_array<FunctionArity>({
    // Choices.
    {"IF", "IF", 3, 3, "condition, value if true, value if false"},
    {"IIF", "IIF", 3, 3, "condition, value if true, value if false"},
    {"COND", "Cond", 3, 3, "condition, value if true, value if false"},
    // Report-context functions, answered by the engine itself.
    {"PAGE", "Page", 0, 0, ""},
    {"PAGES", "Pages", 0, 0, ""},
    {"TOTALPAGES", "TotalPages", 0, 0, ""},
    {"LASTPAGE", "LastPage", 0, 0, ""},
    {"PAGEBY", "PageBy", 1, 1, "document key expression"},
    {"TOTALPAGESBY", "TotalPagesBy", 1, 1, "document key expression"},
    {"LASTPAGEBY", "LastPageBy", 1, 1, "document key expression"},
    {"ASKSTRING", "AskString", 1, 3, "prompt, default answer, maximum length"},
    {"PROJECTPATH", "ProjectPath", 0, 1, "full-path flag"},
    {"SUM", "Sum", 1, 1, "expression summed over the records"},
    {"PREVIOUS", "Previous", 1, 1, "expression read on the previous record"},
    {"NEXT", "Next", 1, 1, "expression read on the next record"},
    {"RECNO", "Recno", 0, 0, ""},
    {"RECCOUNT", "Reccount", 0, 0, ""},
    {"GROUPCHANGED", "GroupChanged", 1, 1, "group key expression"},
    {"ISFIRSTRECORD", "IsFirstRecord", 0, 0, ""},
    {"ISLASTRECORD", "IsLastRecord", 0, 0, ""},
    // The function library.
    {"ABS", "Abs", 1, 1, "number"},
    {"ADDDAYS", "AddDays", 2, 2, "date, days"},
    {"ALLTRIM", "AllTrim", 1, 1, "text"},
    {"AT", "At", 2, 2, "text sought, text searched"},
    {"BARCODE", "Barcode", 2, 2, "content, type"},
    {"CHR", "Chr", 1, 1, "character code"},
    {"CONTAINS", "Contains", 2, 2, "text, text sought"},
    {"CTOD", "CToD", 1, 1, "date text"},
    {"DATE", "Date", 0, 0, ""},
    {"DATEYMD", "DateYMD", 3, 3, "year, month, day"},
    {"DOW", "Dow", 1, 1, "date"},
    {"DTOC", "DToC", 1, 1, "date"},
    {"DTOS", "DToS", 1, 1, "date"},
    {"EMPTY", "Empty", 1, 1, "value"},
    {"EXP10", "Exp10", 1, 1, "exponent"},
    {"CV_MEMOREAD", "cv_MemoRead", 1, 1, "file name"},
    {"HOUR", "Hour", 0, 1, "time (the current hour when left out)"},
    {"INT", "Int", 1, 1, "number"},
    {"ISNULL", "IsNull", 1, 1, "value"},
    {"LEFT", "Left", 2, 2, "text, count"},
    {"LEN", "Len", 1, 1, "text"},
    {"LOADFILE", "LoadFile", 1, 2, "file name, text when missing"},
    {"LOWER", "Lower", 1, 1, "text"},
    {"LTRIM", "LTrim", 1, 1, "text"},
    {"MAX", "Max", 1, kAny, "values"},
    {"MONTH", "Month", 1, 1, "date"},
    {"NOW", "Now", 0, 0, ""},
    {"NULL", "NULL", 0, 0, ""},
    {"RAT", "RAt", 2, 2, "text sought, text searched"},
    {"STRPOS", "StrPos", 2, 3, "text, text sought, start"},
    {"RIGHT", "Right", 2, 2, "text, count"},
    {"RGB", "RGB", 3, 3, "red, green, blue"},
    {"ROUND", "Round", 1, 2, "number, decimals"},
    {"RTRIM", "RTrim", 1, 1, "text"},
    {"STOD", "SToD", 1, 1, "YYYYMMDD text"},
    {"STR", "Str", 1, 3, "number, width, decimals"},
    {"STRTRAN", "StrTran", 2, 5, "text, text sought, replacement, first occurrence, count"},
    {"SUBSTR", "SubStr", 2, 3, "text, start, length"},
    {"TRANSFORM", "Transform", 2, 2, "value, mask"},
    {"UPPER", "Upper", 1, 1, "text"},
    {"VAL", "Val", 1, 1, "text"},
    {"YEAR", "Year", 1, 1, "date"},
});

}  // namespace

const FunctionArity* FindFunctionArity(std::string_view key) {
  for (const FunctionArity& f : kFunctions) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

std::span<const FunctionArity> AllFunctionArities() { return kFunctions; }

std::string ArityPhrase(const FunctionArity& arity) {
  if (arity.most == 0) return "takes no arguments";
  std::string count;
  if (arity.most == kAnyNumber) {
    count = std::to_string(arity.fewest) + " or more arguments";
  } else if (arity.fewest == arity.most) {
    count = std::to_string(arity.most) + (arity.most == 1 ? " argument" : " arguments");
  } else {
    count = std::to_string(arity.fewest) + " to " + std::to_string(arity.most) + " arguments";
  }
  return "takes " + count + " (" + std::string(arity.arguments) + ")";
}

}  // namespace corvane_tool
