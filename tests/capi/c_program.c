/* The C API from C99: an invoice record loop, error values, the runtime error as a status, a barcode and
 * the refusals of NULL arguments. Exits 0 when every check holds; run under valgrind, it must also free all it
 * made. */
#include <stdio.h>
#include <string.h>

#include <corvane/corvane.h>

static int failures = 0;

#define CHECK(condition)                                              \
  do {                                                                \
    if (!(condition)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

static int same_text(const char* text, size_t length, const char* expected) {
  return length == strlen(expected) && memcmp(text, expected, length) == 0;
}

static void invoice_loop(corvane_engine* engine, corvane_result* result) {
  static const char* const fields[] = {"QTY", "PRICE", "VAT", "NAME"};
  static const char* const formulas[] = {"QTY * PRICE", "IF(VAT == 21, \"general\", \"reduced\")",
                                         "Upper(NAME) + \" x\" + Str(QTY, 3)"};
  corvane_formula* held[3] = {NULL, NULL, NULL};
  corvane_record* row = NULL;
  double amount = 0;
  int line, f;
  CHECK(corvane_record_new(fields, NULL, 4, &row) == CORVANE_OK);
  for (f = 0; f < 3; ++f) {
    CHECK(corvane_engine_compile(engine, formulas[f], strlen(formulas[f]), &held[f]) == CORVANE_OK);
  }
  for (line = 1; line <= 50; ++line) {
    const char* text;
    size_t length;
    double value;
    int decimals;
    char name[16];
    sprintf(name, "item%d", line);
    CHECK(corvane_record_set_number(row, 0, line, 0) == CORVANE_OK);
    CHECK(corvane_record_set_number(row, 1, 1.25, 2) == CORVANE_OK);
    CHECK(corvane_record_set_number(row, 2, line % 2 ? 21 : 10, 0) == CORVANE_OK);
    CHECK(corvane_record_set_text(row, 3, name, strlen(name)) == CORVANE_OK);
    CHECK(corvane_formula_evaluate(held[0], row, result) == CORVANE_OK);
    CHECK(corvane_result_number(result, &value, &decimals) == CORVANE_OK);
    amount += value;
    CHECK(corvane_formula_evaluate(held[1], row, result) == CORVANE_OK);
    CHECK(corvane_result_text(result, &text, &length) == CORVANE_OK);
    CHECK(same_text(text, length, line % 2 ? "general" : "reduced"));
    CHECK(corvane_formula_evaluate(held[2], row, result) == CORVANE_OK);
    CHECK(corvane_result_text(result, &text, &length) == CORVANE_OK);
    if (line == 7) CHECK(same_text(text, length, "ITEM7 x  7"));
  }
  CHECK(amount == 1.25 * 50 * 51 / 2);
  for (f = 0; f < 3; ++f) CHECK(corvane_formula_free(held[f]) == CORVANE_OK);
  CHECK(corvane_record_free(row) == CORVANE_OK);
}

static void errors(corvane_engine* engine, corvane_result* result) {
  const char* text;
  size_t length;
  int ok = 1;
  const char* fault = "NULL() > NULL()";
  CHECK(corvane_engine_evaluate(engine, "Left(\"abc\", \"x\")", 16, NULL, result) == CORVANE_OK);
  CHECK(corvane_result_ok(result, &ok) == CORVANE_OK && ok == 0);
  CHECK(corvane_result_error(result, &text, &length) == CORVANE_OK);
  CHECK(same_text(text, length, "[Funcion Left no valida]"));
  CHECK(corvane_engine_on_runtime_error(engine, CORVANE_RUNTIME_STATUS, NULL, NULL) == CORVANE_OK);
  CHECK(corvane_engine_evaluate(engine, fault, strlen(fault), NULL, result) == CORVANE_E_RUNTIME);
  CHECK(corvane_result_error(result, &text, &length) == CORVANE_OK);
  CHECK(same_text(text, length, "[Argument error: >]"));
  CHECK(corvane_engine_evaluate(NULL, fault, strlen(fault), NULL, result) == CORVANE_E_NULL);
  CHECK(corvane_engine_evaluate(engine, NULL, 4, NULL, result) == CORVANE_E_NULL);
}

static void barcode(corvane_engine* engine) {
  corvane_symbol* symbol = NULL;
  size_t width = 0, height = 0, row;
  const unsigned char* modules;
  size_t dark = 0, column;
  CHECK(corvane_engine_barcode(engine, "corvane", 7, "DataMatrix", 10, &symbol) == CORVANE_OK);
  CHECK(corvane_symbol_size(symbol, &width, &height) == CORVANE_OK);
  CHECK(width > 0 && width == height);
  for (row = 0; row < height; ++row) {
    CHECK(corvane_symbol_row(symbol, row, &modules) == CORVANE_OK);
    for (column = 0; column < width; ++column) dark += modules[column];
  }
  CHECK(dark > 0 && dark < width * height);
  CHECK(corvane_symbol_free(symbol) == CORVANE_OK);
}

int main(void) {
  corvane_engine* engine = NULL;
  corvane_result* result = NULL;
  CHECK(corvane_engine_new(&engine) == CORVANE_OK);
  CHECK(corvane_result_new(&result) == CORVANE_OK);
  invoice_loop(engine, result);
  errors(engine, result);
  barcode(engine);
  CHECK(corvane_result_free(result) == CORVANE_OK);
  CHECK(corvane_engine_free(engine) == CORVANE_OK);
  CHECK(strcmp(corvane_version(), "") != 0);
  if (failures == 0) printf("C API program: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
