#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/BarcodeCommand.h"
#include "cli/ExitCodes.h"
#include "eval/EvalCommand.h"
#include "explain/ExplainCommand.h"
#include "formats/CsvRecords.h"
#include "workbench/ServeCommand.h"

#ifndef CORVANE_VERSION
#define CORVANE_VERSION "unknown"
#endif

namespace corvane_tool {
namespace {

constexpr const char* kEvalDescription = "Evaluate formulas as a report does and print each result";

constexpr const char* kEvalFooter =
    R"(Each FORMULA is evaluated, in the order given, as one report evaluates its fields: the
report's options (--options) and the page and record state (--state) are set first, then
every formula is evaluated with the variables of --vars (as a condition of whether a
part is shown with --condition). What one formula works out is remembered for the next,
as in a report, but each result reports only the error its own formula made.
The keys these files may hold, with examples, are under "Report-context functions" in
docs/formula-language.md.

Input files (--vars, --options, --state) hold a JSON object at top level;
'-' reads the file from standard input (at most one of the three). JSON maps to values:
  null -> nil; true/false -> logical; a string -> text; an array -> array;
  a number without "." or exponent -> integer (0 decimals);
  a number with "." -> a number with as many decimals as digits follow the "." (1000.00 -> 2);
  a number with an exponent -> decimals as digits after "." if any, else 0;
  {"$date": "YYYY-MM-DD"} or {"$date": ""} -> date (empty date for "");
  {"$timestamp": "YYYY-MM-DDTHH:MM:SS[.mmm]"} -> timestamp;
  any other object -> hash, keys in file order.
A string is always a text, even "2026-03-04": write {"$date": "2026-03-04"} for a date.
"$date" or "$timestamp" repeated in one object is an error.

Output: one readable line per formula (a hint in plain English beside each error
value), with --csv a header row of the formulas and a row of results (text forms,
true/false, ISO dates, JSON for arrays and hashes), or with --json one JSON object per
line:
  {"formula": F, "kind": K, "value": V, "decimals": D, "text": T, "display": S, "lastError": E}
  K: nil, logical, number, text, date, timestamp, array, hash or object.
  V: the value as JSON (null, true/false, number, string, date "YYYY-MM-DD" or "",
     timestamp "YYYY-MM-DDTHH:MM:SS.mmm", array, object in key order; an object value is null).
  D: the number's decimal count (numbers only). T: the text form. S: the display text.
  E: the error recorded while that formula was evaluated ("" when none).
  Bytes that are not UTF-8 print as U+FFFD.
With --condition each formula is a condition and the value is the hash {lVisible, cMotivo}:
whether the part is shown, and why not.

Exit codes:
  0  every formula was evaluated
  1  a runtime error (an ordering comparison of values without order) ended the run; the
     error block is on standard error and the results printed before it stay
  2  bad usage, an input file that cannot be read or is not valid JSON (the message
     names the file and, for JSON, the line and column), a malformed record line
     (named by its line number; every record before it is still printed), a records
     file without records, an input past its limit (64 MiB a file read whole, 16 MiB
     a record, 340 decimals a number), memory that ran out, or results that
     could not be written
  4  with --strict: every formula was evaluated, but some evaluation recorded an error
     (a bracketed error text the formula recorded, a circular reference, a refused
     barcode or an invalid condition); standard error names each formula and record

Report run (--records FILE.jsonl or FILE.csv; '-' reads standard input):
  each non-blank line of FILE is one detail record, a JSON object mapped as above.
  A CSV file (named *.csv, or --records-format csv) has a header row naming the
  variables; each later row is a record. Cells are separated by ',' (--delimiter ';',
  '|' or tab chooses another); without --delimiter, a header with ';' and no ',' is
  read as ';'-separated, and standard error says so. Unquoted cells written as
  numbers become numbers with their written decimals (1000.00 -> 2); with
  --decimal-comma numbers are written 1.234,56 or 0,45 (-> 1234.56, 0.45, 2 decimals),
  and a quoted cell written so is a number too. --date-columns A,B reads those columns
  as dates, written as --date-format says (dd/mm/yyyy, mm/dd/yyyy, dd.mm.yyyy, ...;
  default yyyy-mm-dd) or empty; a cell that is not is an error. Every other cell, and
  every other quoted cell, is a text: standard error names, once per column, texts
  that look like numbers written another way (0,45 without --decimal-comma, 1e5).
  A quoted cell may hold the delimiter, doubled quotes and line breaks (kept as
  written, LF or CR LF): its record then spans lines and is named by the line where it
  starts; a file that ends inside quotes is refused, naming where the cell opens. In a
  one-column file an empty line is a record with an empty cell, except the empty lines
  that end the file (write "" for an empty last cell).
  A number that cannot be held as written, in a CSV cell or in any JSON input (1e400,
  or more significant digits than a number keeps, 15 to 17), is an error naming its
  line and column.
  The records are played as a report plays its detail records: the report's options
  (--options, if given) hold every record, and for each record the page and record
  state (--state, if given) tells its position (from 0), the number of records, and the
  records before and after it, so Recno(), Previous(), Next(), GroupChanged(), Sum() and
  the group totals (GroupSum(), GroupTotal(), ...) answer as in a report. Each record
  gives the formulas their variables (over --vars, if given). Every formula is read once
  and evaluated for every record.
  Output: with --json one line per record, {"record": N, "results": [...]} holding one
  object of the format above per formula (N counts from 1); else a readable block per
  record. Output is flushed after every record, so a malformed line or a runtime error
  keeps every record already printed. A progress bar appears on standard error only
  when it is a terminal (and standard output is not) and the run takes over half a second.
  The file is read line by line, never whole: it is counted first and parsed as the run
  reaches each record (a standard input that cannot be rewound is first copied to a
  temporary file). Every parsed record stays in memory until the run ends, as the
  detail-record array holds them all: about 980 bytes per record of 10 fields and
  4,340 bytes per record of 21 fields (peak RSS over 1,000,000 records, measured).

A template file (--template FILE) holds the named formulas of one report as a JSON
object, name -> formula text: names beginning with VAR. or SUM. are formula variables
and join the variables (over --vars); every other name is a field whose formula is
evaluated, in file order, after the other formulas, and printed with its name.

Formulas come as arguments, from --formulas FILE ('-' reads standard input; one formula
per line, blank lines skipped; no length limit, unlike the command line), or both: the
arguments first. Every argument after '--' is a formula, even one that begins with '-':
  corvane eval --json 'LIN.QTY' -- '-LIN.QTY' '-5 + 3')";

// CSV records read by eval, explain and serve: the columns whose cells are dates, comma separated.
void AddDateColumnsOption(CLI::App& command, std::vector<std::string>& columns) {
  command
      .add_option_function<std::string>(
          "--date-columns",
          [&columns](const std::string& names) {
            for (std::size_t start = 0; start <= names.size();) {
              const std::size_t end = std::min(names.find(',', start), names.size());
              if (end > start) columns.push_back(names.substr(start, end - start));
              start = end + 1;
            }
          },
          "CSV records: columns whose cells are dates, YYYY-MM-DD (comma separated)")
      ->option_text("NAMES");
}

// CSV records read by eval, explain or serve: how their cells are written.
template <class Options>
void AddCsvFormatOptions(CLI::App& command, Options& options) {
  command
      .add_option_function<std::string>(
          "--delimiter", [&options](const std::string& text) { (void)ParseCsvDelimiter(text, options.csvDelimiter); },
          "CSV records: the cell delimiter, ',' (default), ';', '|' or tab ('\\t' or tab); without it a header "
          "with ';' and no ',' is read as ';'-separated")
      ->option_text("CHAR")
      ->check(
          [](const std::string& text) {
            char delimiter = 0;
            return ParseCsvDelimiter(text, delimiter) ? std::string() : "expected ',', ';', '|', '\\t' or tab";
          },
          "CHAR");
  command.add_flag("--decimal-comma", options.decimalComma,
                   "CSV records: numbers are written 1.234,56 or 0,45 (read as 1234.56 and 0.45)");
  command
      .add_option("--date-format", options.dateFormat,
                  "CSV records: how the --date-columns are written, e.g. dd/mm/yyyy, mm/dd/yyyy, dd.mm.yyyy "
                  "(default yyyy-mm-dd)")
      ->option_text("FORMAT")
      ->check(
          [](const std::string& text) {
            DateFormat format;
            std::string problem;
            return DateFormat::Parse(text, format, problem) ? std::string() : problem;
          },
          "FORMAT");
}

void AddEvalCommand(CLI::App& app, EvalOptions& options) {
  CLI::App* eval = app.add_subcommand("eval", kEvalDescription);
  eval->add_option("--vars", options.varsFile, "JSON object of variables, the names every formula reads")
      ->option_text("FILE");
  eval->add_option("--options", options.optionsFile,
                   "JSON object: the report's options (project path, answers to prompts, ...)")
      ->option_text("FILE");
  eval->add_option("--state", options.stateFile,
                   "JSON object: the page and record state (page number, record position, ...)")
      ->option_text("FILE");
  eval->add_flag("--condition", options.condition,
                 "evaluate each formula as a condition: whether a part of the report is shown");
  eval->add_flag("--json", options.json, "print one JSON object per formula");
  eval->add_option("--template", options.templateFile,
                   "JSON object of a report's named formulas: VAR./SUM. names join the variables, the others are "
                   "evaluated in file order")
      ->option_text("FILE");
  eval->add_flag("--csv", options.csv,
                 "print CSV: a header of the formulas (after 'record' in a run), then one row of results");
  eval->add_option("--records-format", options.recordsFormat,
                   "jsonl or csv; by default csv for a records file named *.csv, else jsonl")
      ->option_text("FORMAT");
  AddDateColumnsOption(*eval, options.dateColumns);
  AddCsvFormatOptions(*eval, options);
  eval->add_flag("--strict", options.strict,
                 "exit with code 4 when any evaluation recorded an error (also behind a value that looks fine), naming "
                 "the fields, formulas, records and lines");
  eval->add_option("--records", options.recordsFile,
                   "JSON Lines or CSV file of records, streamed: play a report run, one result line per record; "
                   "every record stays in memory, about 980 bytes per record of 10 fields (measured)")
      ->option_text("FILE");
  eval->add_option("--formulas", options.formulasFile,
                   "file of formulas, one per non-blank line, evaluated after those given as arguments")
      ->option_text("FILE");
  eval->add_option("FORMULA", options.formulas, "formula text; one result per formula");
  eval->footer(kEvalFooter);
}

constexpr const char* kBarcodeFooter =
    R"(The request goes through the same path as the formula Barcode(content, type): a new
barcode builder's Crear with the content text and the type name.

Types (letters and digits of the name count, any case):
  EAN13 (EAN-13), EAN8 (EAN-8), CODE128 (Code 128), EAN128 or GS1128 (GS1-128),
  DATAMATRIX (Data Matrix), QR or QRCODE (QR Code), and the further types of the formula
  language's Barcode(), PDF417FULL among them. --options TEXT is Barcode's third argument:
  --type PDF417FULL --options "columns=6 level=4"; the types without options ignore it.

GS1 from element strings: --gs1 --content '(01)09501101530003(10)ABC123' checks each AI
and its data as GS1 defines them (whole 4-digit AIs such as (3103), lengths, digits, the
check digits of GTIN, SSCC, GLN, ..., dates YYMMDD) and ends variable-length data with the
GS separator (FNC1); GS1-128 holds at most 48 data characters. --gs1 takes a type with a
GS1 form, EAN128 (GS1-128) or GS1DATAMATRIX; without --gs1 the content is taken raw.

Batch: --batch FILE --out-dir DIR [--format svg|png] draws many symbols in one process.
FILE is JSON Lines ({"content": "400638133393", "type": "EAN13", "file": "label-1"} per
line) or CSV with a header row (content, type, file) when named *.csv. "type" defaults to
--type, "file" (a plain name: letters, digits, '.', '-', '_') to the line number
(000001); the drawing options apply to every symbol. Refused records are named by line on
standard error and the batch goes on (exit code 2 at the end). A progress bar appears on
standard error when it is a terminal. Each file is written whole to a new file beside it and
renamed into place; a file that exists is kept unless --overwrite is given, a link in the
folder is never written through, and a record naming a file an earlier record named is
refused.

Drawings keep the quiet zones of the description hash:
  --svg F       SVG with crisp vector modules; under a linear symbol the human-readable text
                (EAN-13 and EAN-8 in their digit layout with extended guard bars, GS1-128 as
                element strings with their AIs in brackets)
  --png F       PNG, --scale pixels per module (default 4), with the same text in a 5x7
                bitmap font (digits, letters, blank and -./()+:*$%; a text with any other
                character is refused: use --svg or --no-text); 8-bit grey, or RGB with
                --fg/--bg colours
  --height N, --fg #rrggbb, --bg #rrggbb, --no-text shape the drawing
  --terminal    Unicode half blocks, black on white, on standard output

Print sizes (recommended for labels; --svg and --png):
  --module-mm X or --module-mils M  the module (narrowest bar) width, e.g. 0.33 or 13
  --dpi N       the printer's resolution: the module is rounded to whole dots (0.33 mm at
                300 dpi: 4 dots, 0.339 mm) and so are the bars; the PNG records its dpi, so
                it prints true to size; a PNG sized in mm needs --dpi. --dpi with --scale N
                prints N dots per module
  --bar-height-mm H  bar height of linear symbols; by default the symbology's nominal
                height: EAN-13, UPC-A, UPC-E 22.85 mm and EAN-8 18.23 mm at a 0.33 mm
                module (in proportion to it), GS1-128 and ITF-14 31.75 mm, others 15% of
                the bars' width, at least 6.35 mm (--height N gives it in modules)
The SVG then has its width and height in millimetres, and the size as printed (module,
dots, symbol with quiet zones, bars) goes to standard error.
--fg must be darker than --bg, with a symbol contrast of at least 50% under white light
and under the red light of laser scanners (linear sRGB luminance and red); other colours
are refused. Content that begins with a bracketed AI, "(01)...", without --gs1 is encoded
as it stands, with a warning.
'-' as the --svg or --png file writes to standard output; '-' as --content-file reads
standard input. The content file is taken byte for byte (a final line break is content).

Exit codes:
  0  the barcode was drawn
  1  the PNG library failed
  2  bad usage, an unreadable content file, an unwritable output file, or a refused
     request (its error text is printed, e.g. "EAN-13 debe contener 12 o 13 digitos."))";

void AddBarcodeCommand(CLI::App& app, BarcodeOptions& options) {
  CLI::App* barcode = app.add_subcommand("barcode", "Build a barcode as Barcode() does and draw it");
  barcode
      ->add_option("--type", options.type,
                   "symbology name, e.g. EAN13, Code128, GS1-128, QR, DataMatrix (in a batch: for records "
                   "without a type)")
      ->option_text("TYPE");
  barcode
      ->add_option("--batch", options.batchFile,
                   "JSON Lines or CSV file of symbols (content, type, file), drawn in one process")
      ->option_text("FILE");
  barcode->add_option("--out-dir", options.outDir, "the batch's output folder (made if missing)")->option_text("DIR");
  barcode->add_option("--format", options.format, "the batch's drawings: svg (default) or png")->option_text("FORMAT");
  barcode->add_flag("--overwrite", options.overwrite, "the batch replaces files that exist in the output folder");
  barcode->add_option("--content", options.content, "the content text")
      ->option_text("TEXT")
      ->each([&options](const std::string&) { options.contentGiven = true; });  // "" is a content too
  barcode->add_option("--content-file", options.contentFile, "read the content from a file")->option_text("FILE");
  barcode->add_option("--svg", options.svgFile, "write an SVG drawing")->option_text("FILE");
  barcode->add_option("--png", options.pngFile, "write a PNG image")->option_text("FILE");
  barcode->add_flag("--terminal", options.terminal, "draw on the terminal");
  barcode->add_option("--module-mm", options.moduleMm, "module width for print in millimetres, e.g. 0.33")
      ->option_text("X");
  barcode->add_option("--module-mils", options.moduleMils, "module width for print in thousandths of an inch, e.g. 13")
      ->option_text("M");
  barcode->add_option("--dpi", options.dpi, "printer resolution, 50 to 4800: whole dots per module, PNG resolution")
      ->option_text("N");
  barcode
      ->add_option("--bar-height-mm", options.barHeightMm,
                   "bar height of linear symbols for print (default: the symbology's nominal height)")
      ->option_text("H");
  barcode->add_option("--scale", options.scale, "pixels (PNG) or SVG units per module, 1 to 64")
      ->option_text("N")
      ->each([&options](const std::string&) { options.scaleGiven = true; });
  barcode->add_option("--height", options.height, "bar height of linear symbols in modules, 5 to 500 (default 50)")
      ->option_text("N")
      ->each([&options](const std::string&) { options.heightGiven = true; });
  barcode->add_option("--fg", options.fg, "colour of the bars and text, #rrggbb (default #000000)")
      ->option_text("COLOUR");
  barcode->add_option("--bg", options.bg, "colour of the background, #rrggbb (default #ffffff)")->option_text("COLOUR");
  barcode->add_flag("--no-text", options.noText, "leave out the human-readable text");
  barcode->add_flag("--gs1", options.gs1, "the content is GS1 element strings in brackets: (01)09501101530003(10)AB1");
  barcode
      ->add_option("--options", options.symbolOptions,
                   "Barcode's third argument, e.g. \"columns=6 level=4\" for PDF417FULL")
      ->option_text("TEXT");
  barcode->footer(kBarcodeFooter);
}

constexpr const char* kExplainFooter = R"(Shows how the engine reads FORMULA:
  - the classification tree, level by level: each part with its role, its line and
    column in the formula, and its kind (literal, leaf, negation, or, and, comparison,
    sum or concatenation, arithmetic, call; --json gives the engine's own node names),
    the route of every call (a choice, a report-context function, a library function,
    or an unknown name);
  - whether the formula has a compiled plan, and if not, the part that prevents one;
  - for an IF plan, whether it reduces to a simple accumulator (and why not);
  - the likely mistakes, the engine's own lint, each with its code, line and column:
    a single "=" where "==" was meant, a sign after "*" or "/" (write * (-1)), a line
    break before an operator, an unclosed quote or parenthesis, a function that neither
    the engine nor the library answers (with what was meant: Round for Redondear, IF
    for SI, Date() for Hoy or Today), a function given fewer arguments than it needs
    or more than it takes, a decimal comma (1,5; Round(X * 0,21, 2)), a date plus or
    minus a number (write AddDays), VAR. or SUM. written in small letters, a quotient
    used at two decimals by a product (1000 * (5.5 / 100) gives 60), a Sum or
    GroupChanged over an expression without any variable; with --vars or --records,
    names and "@" references the sample lacks, with the closest name, and a date
    plus or minus a number where the sample holds a date. The hints of eval and the
    workbench are these diagnostics; docs/formula-language.md lists them.
The walk stops at 40 levels or 400 parts, so huge formulas are explained quickly.

Sample records (--records FILE, read as 'corvane eval --records' reads it, with the
same --records-format, --date-columns, --delimiter, --decimal-comma and --date-format):
the names a formula reads are checked against the fields of the records (every field
any record has, over --vars), the date columns are known as dates, and a field that
some records lack is listed with how many lack it and where the first of them is.

A template (--template FILE) is summed up in one line per formula: its name, whether
it has a compiled plan, how many likely mistakes it has and the first of them.
--field NAME explains that formula in full (repeat it for more); --tree explains all
of them in full; --json prints one full explanation per line, each with its "name".

A formula that begins with '-' follows '--':  corvane explain -- '-LIN.QTY'

Exit codes:
  0  no likely mistakes
  2  bad usage, or a variables, records or template file that cannot be read or is
     invalid (a malformed record is named by its line)
  3  likely mistakes were listed)";

void AddExplainCommand(CLI::App& app, ExplainOptions& options) {
  CLI::App* explain = app.add_subcommand("explain", "Show how the engine reads a formula and its likely mistakes");
  explain->add_flag("--json", options.json, "print the explanation as one JSON document");
  explain->add_option("--vars", options.varsFile, "JSON object of sample variables: list the names it lacks")
      ->option_text("FILE");
  explain
      ->add_option("--records", options.recordsFile,
                   "JSON Lines or CSV file of sample records: list the names their fields lack, and the fields "
                   "some records lack")
      ->option_text("FILE");
  explain
      ->add_option("--records-format", options.recordsFormat,
                   "jsonl or csv; by default csv for a records file named *.csv, else jsonl")
      ->option_text("FORMAT");
  AddDateColumnsOption(*explain, options.dateColumns);
  AddCsvFormatOptions(*explain, options);
  explain
      ->add_option("--template", options.templateFile,
                   "JSON object of a report's named formulas: one line on each of them")
      ->option_text("FILE");
  explain->add_flag("--tree,--verbose", options.tree, "with --template: explain every formula in full");
  explain->add_option("--field", options.fields, "with --template: explain this formula in full (repeatable)")
      ->option_text("NAME")
      ->allow_extra_args(false);
  explain->add_option("FORMULA", options.formula, "the formula text");
  explain->footer(kExplainFooter);
}

constexpr const char* kServeFooter =
    R"(Serves the formula workbench: one page where a template's formulas are written and
evaluated at once on every sample record (values per record, error values with their
hints, barcodes drawn), with the explain tree, plan, accumulator and likely mistakes of
the formula under the cursor, page and record controls, and the template saved to the
--template file. The page and its JSON API (docs/workbench-api.md) are served on
127.0.0.1 only, unless --host names another address; requests whose Host or Origin is
not the served address are refused. LoadFile and cv_MemoRead read only beneath the
folder the server was started in. Input files are read as 'corvane eval' reads them.

Exit codes:
  2  bad usage, an input file that cannot be read or is invalid, an address that
     cannot be bound)";

void AddServeCommand(CLI::App& app, ServeOptions& options) {
  CLI::App* serve = app.add_subcommand("serve", "Serve the formula workbench page on 127.0.0.1");
  serve->add_option("--port", options.port, "port to listen on (default 7780; 0 picks a free one)")->option_text("N");
  serve->add_option("--host", options.host, "address to listen on (default 127.0.0.1)")->option_text("ADDR");
  serve->add_option("--records", options.recordsFile, "sample records: JSON Lines, or CSV when named *.csv")
      ->option_text("FILE");
  AddDateColumnsOption(*serve, options.dateColumns);
  AddCsvFormatOptions(*serve, options);
  serve->add_option("--template", options.templateFile, "template file the page loads and saves (made if missing)")
      ->option_text("FILE");
  serve->add_option("--vars", options.varsFile, "JSON object of variables under every record")->option_text("FILE");
  serve->add_option("--options", options.optionsFile, "JSON object applied with SetOpciones")->option_text("FILE");
  serve->add_option("--state", options.stateFile, "JSON object applied with SetEstadoEjecucion")->option_text("FILE");
  serve->footer(kServeFooter);
}

// Every argument of eval after its first "--" is a formula, whatever it begins with. The parser hands a "--"
// back to the tool's own level once the formulas already hold one, where a formula such as -LIN.QTY would
// then be refused as an unknown option; so the arguments after the mark are taken off before parsing.
std::vector<std::string> FormulasAfterMark(int& argc, const char* const* argv) {
  std::vector<std::string> formulas;
  if (argc < 2 || std::string_view(argv[1]) != "eval") return formulas;
  for (int i = 2; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--") continue;
    formulas.assign(argv + i + 1, argv + argc);
    argc = i;
    break;
  }
  return formulas;
}

int Parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);  // prints the help, the version or the usage message
    return code == 0 ? kExitOk : kExitUsage;
  }
  return -1;
}

constexpr const char* kToolFooter = R"(Run 'corvane COMMAND --help' for a command's formats and details.

Exit codes of every command:
  0  done
  1  a runtime error ended the run (an ordering comparison of values without order)
  2  bad usage, input that cannot be read, is invalid or too large, memory that ran
     out, output that cannot be written
  3  explain listed likely mistakes
  4  eval --strict: some evaluation recorded an error)";

}  // namespace

const char* ToolVersion() { return CORVANE_VERSION; }

namespace {

int RunCommand(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
               bool progressAllowed, bool errorStreamIsTerminal) {
  {
    CLI::App app("corvane: command-line tool for report-formula authors", "corvane");
    app.set_version_flag("--version", std::string("corvane ") + ToolVersion());
    app.require_subcommand(1);
    app.footer(kToolFooter);
    EvalOptions evalOptions;
    BarcodeOptions barcodeOptions;
    ExplainOptions explainOptions;
    AddEvalCommand(app, evalOptions);
    std::string filesRoot;
    app.get_subcommand("eval")
        ->add_option("--files-root", filesRoot,
                     "LoadFile and cv_MemoRead read only files beneath this folder (no '..', no link out, no /proc)")
        ->option_text("DIR");
    AddBarcodeCommand(app, barcodeOptions);
    AddExplainCommand(app, explainOptions);
    ServeOptions serveOptions;
    AddServeCommand(app, serveOptions);
    const std::vector<std::string> marked = FormulasAfterMark(argc, argv);
    if (const int code = Parse(app, argc, argv, out, err); code >= 0) return code;
    evalOptions.formulas.insert(evalOptions.formulas.end(), marked.begin(), marked.end());
    if (app.got_subcommand("barcode")) {
      barcodeOptions.progress = errorStreamIsTerminal;
      if (barcodeOptions.type.empty() && barcodeOptions.batchFile.empty()) {
        err << "corvane barcode: --type is required\n";
        return kExitUsage;
      }
      return RunBarcode(barcodeOptions, in, out, err);
    }
    if (app.got_subcommand("explain")) return RunExplain(explainOptions, in, out, err);
    if (app.got_subcommand("serve")) return RunServe(serveOptions, in, out, err);
    evalOptions.progress = progressAllowed;
    return RunEval(evalOptions, filesRoot, in, out, err);
  }
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
                   bool progressAllowed, bool errorStreamIsTerminal) {
  int code = kExitOk;
  try {
    code = RunCommand(argc, argv, in, out, err, progressAllowed, errorStreamIsTerminal);
  } catch (const std::bad_alloc&) {
    // An input too large for the memory at hand is refused input, not a fault of the tool.
    err << "corvane: out of memory: the input is too large for the memory available\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "corvane: internal error: " << e.what() << '\n';
    return kExitRuntimeError;
  }
  // Whatever a command printed (results, help, the version) must have reached its destination: a full
  // device or a closed pipe is an output that cannot be written.
  if (!out.flush()) {
    if (code != kExitUsage) err << "corvane: cannot write the output\n";  // else the command said so
    return kExitUsage;
  }
  return code;
}

}  // namespace corvane_tool
