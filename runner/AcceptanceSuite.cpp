#include "AcceptanceSuite.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "Assertions.h"
#include "platform/PathSeparator.h"

namespace corvane {
namespace {

using Entries = std::initializer_list<std::pair<std::string_view, Value>>;

Value MakeHash(Entries entries) {
  Value hash = Value::NewHash();
  for (const auto& [key, value] : entries) hash.HashRef()->Set(key, value);
  return hash;
}

Value MakeArray(std::initializer_list<Value> elements) { return Value::NewArray(Array(elements)); }

// A check whose actual value is a formula evaluated with the group's variables.
struct FormulaCheck {
  std::string_view name;
  std::string_view formula;
  Value expected;
};

// A check on one key of the hash that a formula answers (barcode descriptions).
struct HashKeyCheck {
  std::string_view name;
  std::string_view formula;
  std::string_view key;
  Value expected;
};

// A check whose formula runs with variables of its own.
struct FormulaWithVariablesCheck {
  std::string_view name;
  std::string_view formula;
  Value variables;
  Value expected;
};

// A visibility condition checked through the `lVisible` entry of its answer.
struct ConditionCheck {
  std::string_view name;
  std::string_view condition;
  Value variables;
  bool visible;
};

constexpr std::string_view kEmail = "pedidos@dulcestarvino.example";
constexpr std::string_view kWebAddress = "https://www.dulcestarvino.example";

// Four pairs of fields joined by ".OR.": visible when the article's flags match the query's or are "T".
constexpr std::string_view kDetailCondition =
    "(OMEM_ADEF.9__Inventariable__S_N_T__==\"T\" .AND. OMEM_ADEF.10__Fabricado__S_N_T__==\"T\") .OR. "
    "(OMEMQUERY.controls==OMEM_ADEF.9__Inventariable__S_N_T__ .AND. "
    "OMEMQUERY.fabri==OMEM_ADEF.10__Fabricado__S_N_T__) .OR. "
    "(OMEM_ADEF.9__Inventariable__S_N_T__==\"T\" .AND. OMEM_ADEF.10__Fabricado__S_N_T__==OMEMQUERY.fabri) .OR. "
    "(OMEM_ADEF.9__Inventariable__S_N_T__==OMEMQUERY.controls .AND. OMEM_ADEF.10__Fabricado__S_N_T__==\"T\")";

std::string WithSeparators(std::initializer_list<std::string_view> folders) {
  std::string path;
  for (std::string_view folder : folders) {
    path += folder;
    path += kPathSeparator;
  }
  return path;
}

class AcceptanceSuite {
 public:
  AcceptanceSuite(TEvaluadorFormulas& engine, const Value& base) : engine_(engine), base_(base) {}

  int Run() {
    TextAndNumberBasics();                         // 1 to 16
    FormulaVariablesInsideIf();                    // 17, 18
    TextNumberAndDateFunctions();                  // 19 to 38
    ConcatenationLiteralsAndArithmetic();          // 39 to 45
    ColoursConstantsAndFunctions();                // 46 to 61
    BarcodesAndNumericMasks();                     // 62 to 65
    VariableLookupRegardlessOfCase();              // 66 to 68
    ProjectFilesSumsPromptsAndFormulaVariables();  // 69 to 82
    VisibilityConditions();                        // 83 to 87
    ChoicesPlansAndAccumulators();                 // 88 to 103
    ReportContext();                               // 104 to 116
    return failures_;
  }

 private:
  void Check(std::string_view name, const Value& actual, const Value& expected) {
    failures_ += ASSERTEQUAL(name, actual, expected);
  }
  void CheckKey(std::string_view name, const Value& actual, std::string_view key, const Value& expected) {
    failures_ += ASSERTHASHVALUE(name, actual, key, expected);
  }
  Value Evaluate(std::string_view formula, const Value& variables) {
    return engine_.EvaluarFormula(Value(formula), variables);
  }
  void RunFormulas(const std::vector<FormulaCheck>& checks, const Value& variables) {
    for (const FormulaCheck& c : checks) Check(c.name, Evaluate(c.formula, variables), c.expected);
  }
  void RunFormulas(const std::vector<FormulaWithVariablesCheck>& checks) {
    for (const FormulaWithVariablesCheck& c : checks) Check(c.name, Evaluate(c.formula, c.variables), c.expected);
  }

  void TextAndNumberBasics() {
    RunFormulas(
        {
            {"Abs positivo", "Abs(10)", Value(10)},
            {"Abs negativo", "Abs(-10)", Value(10)},
            {"Abs variable", "Abs(NUM_NEGATIVO)", Value(15)},
            {"AllTrim", "AllTrim(CLIENTE_ESPACIOS)", Value("Dulces Tarvino")},
            {"Upper", "Upper(\"Vesmora\")", Value("VESMORA")},
            {"Lower", "Lower(\"VESMORA\")", Value("vesmora")},
            {"LTrim", "LTrim(CLIENTE_ESPACIOS)", Value("Dulces Tarvino  ")},
            {"RTrim", "RTrim(\"Vesmora  \")", Value("Vesmora")},
            {"Len", "Len(\"Vesmora\")", Value(7)},
            {"Left", "Left(\"Vesmora\",3)", Value("Ves")},
            {"Right", "Right(\"Vesmora\",3)", Value("ora")},
            {"At", "At(\"smo\",\"Vesmora\")", Value(3)},
            {"RAt", "RAt(\"Ves\",\"Vesmora Vesmora\")", Value(9)},
            {"StrPos primera aparicion LL12", "StrPos(\"Normalconsumer\",\"r\",1)", Value(2)},
            {"StrPos segunda aparicion LL12", "StrPos(\"Normalconsumer\",\"r\",2)", Value(13)},
            {"StrPos ausente LL12", "StrPos(\"Normalconsumer\",\"z\",1)", Value(-1)},
        },
        base_);
  }

  void FormulaVariablesInsideIf() {
    const Value ticket = MakeHash({
        {"VAR.ISNULO", Value(".not. isNULL(OMEMQUERY.cantidad) .AND. OMEMQUERY.cantidad==0")},
        {"VAR.POSNULO", Value("(At(\" x \",OMEMQUERY.concepto)-1)")},
        {"OMEMQUERY.CANTIDAD", Value(1)},
        {"OMEMQUERY.IVA", Value(10)},
        {"OMEMQUERY.CONCEPTO", Value("ARTICULO PRUEBA")},
    });
    Check("Concepto ticket EPELSA rama normal",
          Evaluate("IF(VAR.isNulo,SubStr(OMEMQUERY.concepto,VAR.posNULO+3),"
                   "Transform(OMEMQUERY.iva,\"@E 99\")+\"% \"+OMEMQUERY.concepto)",
                   ticket),
          Value("10% ARTICULO PRUEBA"));
    // None of the checks so far may have recorded an error value.
    Check("Concepto ticket EPELSA sin error .NOT.", Value(engine_.GetLastError()), Value(""));
  }

  void TextNumberAndDateFunctions() {
    RunFormulas(
        {
            {"Chr", "Chr(CODIGO_A)", Value("A")},
            {"Str default", "Str(10)", Value("        10")},
            {"Str decimales", "Str(10,6,2)", Value(" 10.00")},
            {"Str overflow", "Str(123456,5)", Value("*****")},
            {"Transform europeo con miles", "AllTrim(Transform(2335.30,\"@E 9,999,999.99\"))", Value("2.335,30")},
            {"Transform europeo entero", "AllTrim(Transform(3,\"@E 9999\"))", Value("3")},
            {"StrTran", "StrTran(\"aaaa\",\"a\",\"b\",1,2)", Value("bbaa")},
            {"SubStr", "SubStr(\"Vesmora\",2,3)", Value("esm")},
            {"SToD", "SToD(\"20260629\")", Value("29/06/26")},
            {"CToD", "CToD(\"29/06/2026\")", Value("29/06/26")},
            {"DToC", "DToC(SToD(\"20260629\"))", Value("29/06/2026")},
            {"DToS", "DToS(SToD(\"20260629\"))", Value("20260629")},
            {"DateYMD", "DateYMD(2026,6,29)", Value("29/06/26")},
            {"AddDays", "AddDays(SToD(\"20260629\"),7)", Value("06/07/26")},
            {"Resta directa de fechas", "SToD(\"20260730\")-SToD(\"20260701\")", Value(29)},
            {"Year", "Year(SToD(\"20260629\"))", Value(2026)},
            {"Empty true", "Empty(\"   \")", Value(true)},
            {"Empty false", "Empty(\"Vesmora\")", Value(false)},
            {"Val", "Val(\"  -12.5abc\")", Value::Number(-12.5, 1)},
            {"Max", "Max(NUM_CLIENTES,10)", Value(20)},
        },
        base_);
  }

  void ConcatenationLiteralsAndArithmetic() {
    const std::string emailFormula = "\"Email: \"+OMEM_PUBLICAS.email+\" Web: " + std::string(kWebAddress) + "\"";
    const std::string emailExpected = "Email: " + std::string(kEmail) + " Web: " + std::string(kWebAddress);
    RunFormulas(
        {
            {"Concatenar", "\"Cliente: \" + CLIENTE", Value("Cliente: Dulces Tarvino")},
            {"Concatenar entre literales", emailFormula, Value(emailExpected)},
            // Doubled quotes become one, backslash-n a line feed, a doubled backslash one backslash.
            {"Literal HTML escapado", R"("<p style=""color:red"">L1\nL2 \\ ruta</p>")",
             Value("<p style=\"color:red\">L1\nL2 \\ ruta</p>")},
            {"Concatenar formula vertical",
             "OMEM_PUBLICAS.rsocial+\" - \"+OMEM_PUBLICAS.cif+\" - \"+OMEM_PUBLICAS.direccion+\" - \"+"
             "OMEM_PUBLICAS.poblacion+\" - \"+OMEM_PUBLICAS.cpostal+\" (\"+OMEM_PUBLICAS.provincia+\")\"",
             Value("Dulces Tarvino SLU - B-00000000 - Calle de Prueba 1 - Villaprueba - 00000 (Villaprueba)")},
            {"Suma", "10 + 20", Value(30)},
            {"Resta", "TOTAL-234.56", Value(1000)},
            {"Multiplicacion division", "2*3/2", Value(3)},
        },
        base_);
  }

  void ColoursConstantsAndFunctions() {
    RunFormulas(
        {
            {"RGB", "RGB(255,0,0)", Value("#ff0000")},
            {"Constante LL Color Black", "LL.Color.Black", Value("#000000")},
            {"Constante LL Color Gray", "LL.Color.Gray", Value("#808080")},
            {"Constante LL Color Red", "LL.Color.Red", Value("#ff0000")},
            {"Constante LL Color White en IF", "IF(TRUE,LL.Color.White,LL.Color.Black)", Value("#ffffff")},
            {"Constantes LL Color en IF", "IF(TRUE,LL.Color.Red,LL.Color.Gray)", Value("#ff0000")},
            {"Constante LL Color desconocida diagnostica", "LL.Color.NoExiste",
             Value("[Constante LL.Color no soportada: LL.Color.NoExiste]")},
            {"Round", "Round(12.3456,2)", Value::Number(12.35, 2)},
            {"Dow", "Dow(DateYMD(2026,6,29))", Value(2)},
            {"Int", "Int(-12.95)", Value(-12)},
            {"IsNull", "IsNull(NULL)", Value(true)},
            {"Exp10", "Exp10(3)", Value(1000)},
            {"Month", "Month(SToD(\"20261205\"))", Value(12)},
            {"Hour", "Hour(\"2026-07-21 14:30:00\")", Value(14)},
            {"Contains true", "Contains(\"Vesmora Software\",\"Software\")", Value(true)},
            {"Contains false", "Contains(\"Vesmora Software\",\"Corvane\")", Value(false)},
        },
        base_);
  }

  void BarcodesAndNumericMasks() {
    const std::vector<HashKeyCheck> barcodes = {
        {"Barcode EAN13", "Barcode(\"123456789012\",\"EAN13\")", "texto", Value("1234567890128")},
        {"Barcode EAN128", "Barcode(\"0109501101530003\",\"EAN-128\")", "barcodeTipo", Value("EAN128")},
    };
    for (const HashKeyCheck& c : barcodes) CheckKey(c.name, Evaluate(c.formula, base_), c.key, c.expected);
    Check("Concatenar texto numerico LL12",
          Evaluate("OMEMQUERY.seriealb+Transform(OMEMQUERY.numalb,\"@E 999999\")", base_), Value("07 22125"));
    // A blank between the function name and its parenthesis is allowed.
    CheckKey("Barcode con espacio antes del parentesis",
             Evaluate("Barcode (OMEMQUERY.seriealb+Transform(OMEMQUERY.numalb,\"@E 999999\"),\"Datamatrix\")", base_),
             "texto", Value("07 22125"));
  }

  void VariableLookupRegardlessOfCase() {
    RunFormulas({
        {"Variable sin distinguir mayusculas", "omemquery.iva1", MakeHash({{"OMEMQUERY.IVA1", Value(21)}}), Value(21)},
        {"Comparacion sin distinguir mayusculas", "OMEMQUERY.iva1 == 0", MakeHash({{"OMEMQUERY.IVA1", Value(0)}}),
         Value(true)},
        {"Variable ausente no rompe comparacion", "OMEMQUERY.ptsreten == 0", Value::NewHash(), Value(false)},
    });
  }

  static Value SuiteOptions() {
    const std::string project = SuiteProjectDirectory();
    return MakeHash({
        {"cProjectPath", Value(project)},
        {"cProjectFileName", Value("plantilla_prueba.lbl")},
        {"cProjectFilePath", Value(project + "plantilla_prueba.lbl")},
        {"hAskStringValues", MakeHash({{"Cliente", Value("Tarvino")}})},
        {"aRegistrosDetalleRuntime", MakeArray({
                                         MakeHash({{"LINEAS.IMPORTE", Value(10)}}),
                                         MakeHash({{"LINEAS.IMPORTE", Value(20)}}),
                                         MakeHash({{"LINEAS.IMPORTE", Value(30)}}),
                                     })},
    });
  }

  void ProjectFilesSumsPromptsAndFormulaVariables() {
    // These options stay in force to the end of the run. Both setters also empty the resolved
    // formula-variable cache, which still holds VAR.isNulo from check 17.
    engine_.SetOpciones(SuiteOptions());
    engine_.SetEstadoEjecucion(MakeHash({{"nIndiceRegistro", Value(1)}, {"nTotalRegistros", Value(3)}}));

    const std::string project = SuiteProjectDirectory();
    const Value none = Value::NewHash();
    RunFormulas(
        {
            {"ProjectPath directorio", "ProjectPath()", Value(project)},
            {"ProjectPath con plantilla", "ProjectPath(.T.)", Value(project + "plantilla_prueba.lbl")},
            // The project directory without its last six characters ("cache" and a separator) is the folder
            // of the test data file.
            {"LoadFile$ con ProjectPath", "LoadFile$ (Left(ProjectPath(),Len(ProjectPath())-6)+\"IBANfras.txt\")",
             Value(ReadWholeFile(SuiteDataFilePath()))},
            {"LoadFile$ alternativo", "LoadFile$(\"fichero_que_no_existe.txt\",\"NO EXISTE\")", Value("NO EXISTE")},
            // Records 1 and 2 of the detail records: the record index is 1.
            {"Sum acumulado hasta registro actual", "Sum(LINEAS.IMPORTE)", Value(30)},
            {"AskString respuesta de contexto", "AskString(\"Cliente\",.F.,\"Vesmora\",4)", Value("Tarv")},
            {"AskString valor propuesto", "AskString(\"Sin respuesta\",.F.,\"Vesmora\",4)", Value("Vesm")},
        },
        none);
    RunFormulas(
        {
            {"AskString variable LL12 con arroba", "@cliente_preguntado", Value("Tarv")},
            {"Referencia variable LL12 con arroba", "@isNulo", Value(true)},
            {"Variable formula cacheada en el mismo contexto", "VAR.CLIENTE_PREGUNTADO", Value("Tarv")},
        },
        base_);

    // The cached value outlives a change of the variable's formula text until the cache is emptied.
    base_.HashRef()->Set("VAR.CLIENTE_PREGUNTADO", Value("\"Cambio\""));
    Check("Variable formula conserva cache hasta invalidar", Evaluate("VAR.CLIENTE_PREGUNTADO", base_), Value("Tarv"));
    engine_.ClearResolvedVariableCache();
    RunFormulas(
        {
            {"Variable formula se recalcula al invalidar", "VAR.CLIENTE_PREGUNTADO", Value("Cambio")},
            {"Mid$ LL12", "Mid$(\"Vesmora\",2,3)", Value("esm")},
            {"Chr$ LL12", "Chr$(65)", Value("A")},
        },
        base_);
  }

  static Value DetailFlags(std::string_view controls) {
    return MakeHash({
        {"OMEM_ADEF.9__Inventariable__S_N_T__", Value("S")},
        {"OMEM_ADEF.10__Fabricado__S_N_T__", Value("S")},
        {"OMEMQUERY.controls", Value(controls)},
        {"OMEMQUERY.fabri", Value("S")},
    });
  }

  void VisibilityConditions() {
    const std::vector<ConditionCheck> conditions = {
        {"Condicion comparacion", "TOTAL > 1000", base_, true},
        {"Condicion AND", "Len(CLIENTE)>0.AND.TOTAL>1000", base_, true},
        {"Condicion NOT EMPTY", "not empty(CLIENTE)", base_, true},
        {"Condicion LL12 detalle no coincidente", kDetailCondition, DetailFlags("N"), false},
        {"Condicion LL12 detalle coincidente", kDetailCondition, DetailFlags("S"), true},
    };
    for (const ConditionCheck& c : conditions) {
      CheckKey(c.name, engine_.EvaluarCondicion(Value(c.condition), c.variables), "lVisible", Value(c.visible));
    }
  }

  void ChoicesPlansAndAccumulators() {
    constexpr std::string_view kVip = "IF(TOTAL > 1000, \"VIP\", \"Normal\")";
    RunFormulas(
        {
            {"IF", kVip, Value("VIP")},
            {"IIF", "IIF(TOTAL > 1000, \"VIP\", \"Normal\")", Value("VIP")},
            {"Cond", "Cond(TOTAL < 1000, \"VIP\", \"Normal\")", Value("Normal")},
        },
        base_);

    // A plan and the direct evaluation of the same text must agree.
    Value plan = engine_.CompileFormulaPlan(Value(kVip));
    const Value fromPlan = engine_.EvaluateFormulaPlan(plan, base_);
    Check("Plan IF equivalente", fromPlan, Evaluate(kVip, base_));

    plan = engine_.CompileFormulaPlan(Value("IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)"));
    Check("Plan acumulador verdadero",
          engine_.EvaluateFormulaPlan(
              plan, MakeHash({{"OMEMQUERY.iva", Value(21)}, {"OMEMQUERY.base", Value::Number(125.5, 1)}})),
          Value::Number(125.5, 1));
    Check("Plan acumulador falso",
          engine_.EvaluateFormulaPlan(
              plan, MakeHash({{"OMEMQUERY.iva", Value(10)}, {"OMEMQUERY.base", Value::Number(125.5, 1)}})),
          Value(0));

    plan = engine_.CompileFormulaPlan(Value("IF(OMEMQUERY.iva==21 .AND. OMEMQUERY.rec==\"S\",OMEMQUERY.base,0)"));
    Check("Plan acumulador AND",
          engine_.EvaluateFormulaPlan(
              plan,
              MakeHash({{"OMEMQUERY.iva", Value(21)}, {"OMEMQUERY.rec", Value("S")}, {"OMEMQUERY.base", Value(80)}})),
          Value(80));

    Value accumulator = engine_.CompileSimpleAccumulatorPlan(plan);
    Check("Plan acumulador simple compilado", Value(accumulator.IsArray()), Value(true));
    Check("Condicion acumulador simple verdadera",
          Value(engine_.EvaluateSimpleAccumulatorCondition(
              accumulator, MakeHash({{"OMEMQUERY.iva", Value(21)}, {"OMEMQUERY.rec", Value("S")}}))),
          Value(true));
    const Value base80 = MakeHash({{"OMEMQUERY.base", Value(80)}});
    Check("Valor acumulador simple verdadero", engine_.EvaluateSimpleAccumulatorValue(accumulator, true, base80),
          Value(80));
    Check("Valor acumulador simple falso", engine_.EvaluateSimpleAccumulatorValue(accumulator, false, base80),
          Value(0));
    Check("Rama falsa cero se puede omitir", Value(engine_.SimpleAccumulatorFalseIsZero(accumulator)), Value(true));

    plan = engine_.CompileFormulaPlan(Value("IF(OMEMQUERY.iva==21,OMEMQUERY.base,1)"));
    accumulator = engine_.CompileSimpleAccumulatorPlan(plan);
    Check("Rama falsa no nula no se omite", Value(engine_.SimpleAccumulatorFalseIsZero(accumulator)), Value(false));

    plan = engine_.CompileFormulaPlan(Value("IF(VAR.TIPO==21,VAR.IMPORTE,0)"));
    Check("Variable formula excluida del plan simple", Value(engine_.CompileSimpleAccumulatorPlan(plan).IsArray()),
          Value(false));

    // Arithmetic with "*" has no plan at all, so there is nothing to reduce.
    plan = engine_.CompileFormulaPlan(Value("IF(OMEMQUERY.iva==21,OMEMQUERY.base*2,0)"));
    Check("Calculo excluido del plan simple", Value(engine_.CompileSimpleAccumulatorPlan(plan).IsArray()),
          Value(false));

    Check("Plan de funcion compilado", Value(engine_.CompileFormulaPlan(Value("Transform(TOTAL,\"999\")")).IsHash()),
          Value(true));
  }

  static Value PagedState() {
    return MakeHash({
        {"nPaginaActual", Value(2)},
        {"nTotalPaginas", Value(5)},
        {"nIndiceRegistro", Value(1)},
        {"nTotalRegistros", Value(3)},
        {"hRegistroAnterior",
         MakeHash({{"LINEAS_FACTURA.CODCLI", Value("C001")}, {"LINEAS_FACTURA.NUMFAC", Value(1000)}})},
        {"hRegistroSiguiente",
         MakeHash({{"LINEAS_FACTURA.CODCLI", Value("C003")}, {"LINEAS_FACTURA.TOTAL_LINEA", Value::Number(30.5, 1)}})},
        {"hPaginacionPorClave", MakeHash({
                                    {"A-1", MakeHash({{"aPaginas", MakeArray({Value(1), Value(2)})}})},
                                    {"B-1", MakeHash({{"aPaginas", MakeArray({Value(3)})}})},
                                })},
    });
  }

  // One page of a run whose page count is not final yet, at the given record of three.
  static Value ProvisionalState(int recordIndex) {
    return MakeHash({
        {"nPaginaActual", Value(1)},
        {"nTotalPaginas", Value(1)},
        {"lTotalPaginasConocido", Value(false)},
        {"nIndiceRegistro", Value(recordIndex)},
        {"nTotalRegistros", Value(3)},
    });
  }

  // The current detail record: a copy of the base hash as it stands now, plus the invoice line.
  Value RecordHash() const {
    Value record = HashMerge(base_, Value::NewHash());
    Hash& r = *record.HashRef();
    r.Set("LINEAS_FACTURA.CODCLI", Value("C002"));
    r.Set("LINEAS_FACTURA.SERIEFAC", Value("A"));
    r.Set("LINEAS_FACTURA.NUMFAC", Value("1"));
    r.Set("LINEAS_FACTURA.TOTAL_LINEA", Value::Number(20.5, 1));
    r.Set("VAR.CLAVE_FACTURA", Value("LINEAS_FACTURA.SERIEFAC + \"-\" + LINEAS_FACTURA.NUMFAC"));
    return record;
  }

  void ReportContext() {
    engine_.SetEstadoEjecucion(PagedState());
    const Value record = RecordHash();
    RunFormulas(
        {
            {"Page", "Page()", Value(2)},
            {"Pages", "Pages()", Value(5)},
            {"LastPage false", "LastPage()", Value(false)},
        },
        record);
    engine_.SetEstadoEjecucion(ProvisionalState(1));
    Check("LastPage provisional intermedio", Evaluate("LastPage()", record), Value(false));
    engine_.SetEstadoEjecucion(ProvisionalState(2));
    Check("LastPage provisional ultimo registro", Evaluate("LastPage()", record), Value(true));
    engine_.SetEstadoEjecucion(PagedState());
    RunFormulas(
        {
            {"PageBy", "PageBy(LINEAS_FACTURA.SERIEFAC + \"-\" + LINEAS_FACTURA.NUMFAC)", Value(2)},
            // The key names a formula variable without its VAR. prefix.
            {"TotalPagesBy", "TotalPagesBy(CLAVE_FACTURA)", Value(2)},
            {"LastPageBy", "LastPageBy(\"SIN_DATOS\")", Value(true)},
            {"Recno", "Recno()", Value(2)},
            {"Reccount", "Reccount()", Value(3)},
            {"Previous", "Previous(LINEAS_FACTURA.CODCLI)", Value("C001")},
            {"Next", "Next(LINEAS_FACTURA.TOTAL_LINEA)", Value::Number(30.5, 1)},
            {"GroupChanged", "GroupChanged(LINEAS_FACTURA.CODCLI)", Value(true)},
        },
        record);
  }

  TEvaluadorFormulas& engine_;
  Value base_;
  int failures_ = 0;
};

}  // namespace

Value SuiteBaseHash() {
  return MakeHash({
      {"NUM_CLIENTES", Value(20)},
      {"NUM_NEGATIVO", Value(-15)},
      {"CODIGO_A", Value(65)},
      {"CLIENTE", Value("Dulces Tarvino")},
      {"CLIENTE_ESPACIOS", Value("  Dulces Tarvino  ")},
      {"TEXTO_VESMORA", Value("Vesmora")},
      {"VAR.ISNULO", Value(".T.")},
      {"VAR.CLIENTE_PREGUNTADO", Value("AskString(\"Cliente\",.F.,\"Vesmora\",4)")},
      {"TOTAL", Value::Number(1234.56, 2)},
      {"FECHA", Value("2026-06-28")},
      {"OMEM_PUBLICAS.EMAIL", Value(kEmail)},
      {"OMEM_PUBLICAS.RSOCIAL", Value("Dulces Tarvino SLU")},
      {"OMEM_PUBLICAS.CIF", Value("B-00000000")},
      {"OMEM_PUBLICAS.DIRECCION", Value("Calle de Prueba 1")},
      {"OMEM_PUBLICAS.POBLACION", Value("Villaprueba")},
      {"OMEM_PUBLICAS.CPOSTAL", Value("00000")},
      {"OMEM_PUBLICAS.PROVINCIA", Value("Villaprueba")},
      {"OMEMQUERY.SERIEALB", Value("07")},
      {"OMEMQUERY.NUMALB", Value(22125)},
  });
}

std::string SuiteProjectDirectory() { return WithSeparators({"tools", "corvane", "tests", "cache"}); }

std::string SuiteDataFilePath() { return WithSeparators({"tools", "corvane", "tests"}) + "IBANfras.txt"; }

std::string ReadWholeFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RunAcceptanceSuite(TEvaluadorFormulas& engine, const Value& baseHash) {
  return AcceptanceSuite(engine, baseHash).Run();
}

}  // namespace corvane
