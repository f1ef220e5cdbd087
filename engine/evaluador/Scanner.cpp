// Placeholder until the scanner lands: nothing splits.
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

std::string ORVEXUNESCAPEFORMULALITERAL(std::string_view body, char) { return std::string(body); }
std::vector<std::string> TEvaluadorFormulas::SepararTopLevel(std::string_view t, std::string_view) { return {Trim(t)}; }
std::vector<std::string> TEvaluadorFormulas::SepararPorSuma(std::string_view t) { return {Trim(t)}; }
std::vector<std::string> TEvaluadorFormulas::SepararArgumentos(std::string_view t) { return {Trim(t)}; }
std::vector<std::string> TEvaluadorFormulas::SepararPorOperadorLogico(std::string_view t, std::string_view) { return {Trim(t)}; }
std::optional<Comparacion> TEvaluadorFormulas::SepararComparacion(std::string_view) { return std::nullopt; }
std::vector<ArithmeticPair> TEvaluadorFormulas::SepararPorOperadoresAritmeticos(std::string_view, std::string_view, bool) { return {}; }
std::vector<ArithmeticPair> TEvaluadorFormulas::SepararPorResta(std::string_view) { return {}; }
std::string TEvaluadorFormulas::QuitarParentesisExternos(std::string_view t) { return std::string(t); }
bool TEvaluadorFormulas::ParentesisExternosEnvuelvenTodo(std::string_view) { return false; }
bool TEvaluadorFormulas::EsLiteralTextoCompleto(std::string_view) { return false; }
bool TEvaluadorFormulas::IsIdentifier(std::string_view) { return false; }
bool TEvaluadorFormulas::EsLlamadaFuncion(std::string_view) { return false; }
std::string TEvaluadorFormulas::NormalizarNombreFuncion(std::string_view n) { return UpperAscii(TrimView(n)); }

}  // namespace corvane
