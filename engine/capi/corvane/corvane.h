/* corvane/corvane.h: the engine for C programs and for hosts in other languages (C99).
 *
 *   #include <corvane/corvane.h>
 *
 *   corvane_engine* engine = NULL;
 *   corvane_formula* total = NULL;
 *   corvane_record* row = NULL;
 *   corvane_result* result = NULL;
 *   const char* fields[] = {"QTY", "PRICE"};
 *   corvane_engine_new(&engine);
 *   corvane_engine_compile(engine, "QTY * PRICE", 11, &total);
 *   corvane_record_new(fields, NULL, 2, &row);                  // NULL lengths: NUL-terminated names
 *   corvane_result_new(&result);                               // one result, refilled by every evaluation
 *   for (int i = 0; i < n; ++i) {
 *     corvane_record_set_number(row, 0, qty[i], 0);
 *     corvane_record_set_number(row, 1, price[i], 2);
 *     if (corvane_formula_evaluate(total, row, result) != CORVANE_OK) break;
 *     const char* text; size_t length; double value; int decimals;
 *     corvane_result_text(result, &text, &length);             // "12.50": owned by the result
 *     corvane_result_number(result, &value, &decimals);        // 12.5, 2: the number as the text shows it
 *   }
 *   corvane_result_free(result); corvane_record_free(row); corvane_formula_free(total); corvane_engine_free(engine);
 *
 * Conventions
 * - Every function answers a corvane_status (the free functions too); nothing else reports failure, and no
 *   C++ exception ever leaves the library. On failure, out-parameters are left as they were.
 * - Texts are UTF-8 byte strings with an explicit length: they may hold NUL bytes and need no terminator.
 *   A NULL text is accepted only with length 0. Texts handed out are also NUL-terminated for convenience,
 *   but their length is what counts.
 * - Handles are opaque. A handle is checked on every call: NULL answers CORVANE_E_NULL, a pointer that is not
 *   a live handle of the expected type (a formula passed as a record, say) answers CORVANE_E_HANDLE when it
 *   can be told; using a handle after freeing it is undefined, as for free().
 * - Ownership: every handle made by a *_new or by corvane_engine_compile / corvane_engine_barcode belongs to
 *   the caller, who frees it with the matching *_free. Formulas and symbols keep what they need of their
 *   engine: they may outlive it. Pointers to texts and module rows that a handle hands out are owned by that
 *   handle: valid until the handle is freed or, for a result, until the next evaluation into it.
 * - Threads: one engine per thread. An engine, its formulas, and the records and results used with them are
 *   used from one thread at a time; engines on different threads share nothing.
 * - Formula failures are error values, never failed calls: the evaluation succeeds with a result whose
 *   error is set (corvane_result_ok answers 0). Only the runtime error (an ordering comparison of values
 *   without order, "NULL() > NULL()") can make an evaluation fail, under CORVANE_RUNTIME_STATUS.
 */
#ifndef CORVANE_CORVANE_H
#define CORVANE_CORVANE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum corvane_status {
  CORVANE_OK = 0,
  CORVANE_E_NULL = 1,     /* a required pointer argument was NULL (or a NULL text with a length) */
  CORVANE_E_HANDLE = 2,   /* a handle that is not a live handle of the expected type */
  CORVANE_E_NOMEM = 3,    /* memory ran out; the handles involved are unchanged and usable */
  CORVANE_E_RANGE = 4,    /* a record field or symbol row beyond the handle's size, or an unknown field name */
  CORVANE_E_KIND = 5,     /* a result read as a kind it does not have */
  CORVANE_E_RUNTIME = 6,  /* the runtime error, under CORVANE_RUNTIME_STATUS; the result holds its error */
  CORVANE_E_ARGUMENT = 7, /* an argument out of its domain (an invalid date, an unknown policy) */
  CORVANE_E_INTERNAL = 8, /* any other failure inside the library */
  CORVANE_E_SYSTEM = 9    /* the operating system refused (a files root that cannot be opened) */
} corvane_status;

/* The kind of a value, in the engine's order. */
typedef enum corvane_kind {
  CORVANE_NIL = 0,
  CORVANE_LOGICAL = 1,
  CORVANE_NUMBER = 2,
  CORVANE_TEXT = 3,
  CORVANE_DATE = 4,
  CORVANE_TIMESTAMP = 5,
  CORVANE_ARRAY = 6,
  CORVANE_HASH = 7,
  CORVANE_OBJECT = 8
} corvane_kind;

/* What an engine does with the runtime error. */
typedef enum corvane_runtime_policy {
  CORVANE_RUNTIME_ERROR_VALUE = 0, /* the default: the result is the error value "[Argument error: >]" */
  CORVANE_RUNTIME_STATUS = 1,      /* the evaluation answers CORVANE_E_RUNTIME; the result holds the error */
  CORVANE_RUNTIME_HANDLER = 2      /* the handler is called, then the result is the error value */
} corvane_runtime_policy;

/* A runtime-error handler: the error's description and operation (owned by the library, valid during the
 * call only) and the caller's pointer given with the handler. It must return normally (no longjmp). */
typedef void (*corvane_runtime_handler)(void* user, const char* description, size_t description_length,
                                        const char* operation, size_t operation_length);

typedef struct corvane_engine corvane_engine;
typedef struct corvane_formula corvane_formula;
typedef struct corvane_record corvane_record;
typedef struct corvane_result corvane_result;
typedef struct corvane_symbol corvane_symbol;

/* A fixed English text naming a corvane_status ("out of memory"); static storage, never freed. */
const char* corvane_status_text(int status);
/* The library's version, "0.1.0"; static storage, never freed. */
const char* corvane_version(void);

/* ---- Engine ---------------------------------------------------------------------------------------------- */

/* A new engine with its function library attached; *engine receives it (the caller frees it). */
corvane_status corvane_engine_new(corvane_engine** engine);
/* Frees an engine; NULL is accepted. Its formulas and symbols stay usable. */
corvane_status corvane_engine_free(corvane_engine* engine);
/* The runtime-error policy, a corvane_runtime_policy value (an int, so that any value a caller passes is
 * checked: CORVANE_E_ARGUMENT for one that names no policy); `handler` and `user` only for
 * CORVANE_RUNTIME_HANDLER (handler not NULL). */
corvane_status corvane_engine_on_runtime_error(corvane_engine* engine, int policy, corvane_runtime_handler handler,
                                               void* user);
/* The work one evaluation may do, in units (a formula's node evaluated, 64 bytes of text a library function took
 * or made); past it the result is the error value "[Limite de trabajo excedido: <formula>]". 0 for no limit. */
corvane_status corvane_engine_set_work_limit(corvane_engine* engine, uint64_t units);
/* Safe from any thread while another evaluates with the engine: that evaluation stops within microseconds and
 * answers "[Evaluacion cancelada: <formula>]"; with none running, nothing happens. */
corvane_status corvane_engine_cancel(corvane_engine* engine);
/* Confines the engine's file reads (LoadFile) beneath a folder; CORVANE_E_SYSTEM when it cannot be opened. */
corvane_status corvane_engine_set_files_root(corvane_engine* engine, const char* folder, size_t folder_length);
/* One option or execution-state key ("cProjectPath", "nPaginaActual", ...) set to a text or a number (its
 * decimal count as for corvane_record_set_number). */
corvane_status corvane_engine_set_option_text(corvane_engine* engine, const char* key, size_t key_length,
                                              const char* text, size_t text_length);
corvane_status corvane_engine_set_state_number(corvane_engine* engine, const char* key, size_t key_length, double value,
                                               int decimals);

/* Analyses a formula once; *formula receives it (the caller frees it). A formula that cannot be analysed
 * is still made: its evaluations answer error values. */
corvane_status corvane_engine_compile(corvane_engine* engine, const char* text, size_t length,
                                      corvane_formula** formula);
corvane_status corvane_formula_free(corvane_formula* formula);

/* Evaluates into `result` (made by corvane_result_new, overwritten). `record` may be NULL: no variables. */
corvane_status corvane_formula_evaluate(const corvane_formula* formula, const corvane_record* record,
                                        corvane_result* result);
corvane_status corvane_engine_evaluate(corvane_engine* engine, const char* text, size_t length,
                                       const corvane_record* record, corvane_result* result);

/* ---- Check: the likely mistakes of a formula, read without evaluating it ----------------------------------- */

typedef struct corvane_check corvane_check;

/* One diagnostic; its texts are owned by the check handle. `is_error` is 1 when the formula answers an error
 * value there or cannot mean what it says, 0 for a warning (it evaluates, probably not as meant). `line` and
 * `column` are 1-based, columns counting UTF-8 characters. `error_text` is the error value the engine answers
 * there ("[...]"), length 0 when none is known. */
typedef struct corvane_diagnostic {
  const char* code; /* stable: "single-equals", "operator-sign", "unknown-function", ... */
  size_t code_length;
  int is_error;
  size_t line;
  size_t column;
  const char* token; /* the text at fault, as written */
  size_t token_length;
  const char* message; /* English: what is wrong and what to write instead */
  size_t message_length;
  const char* error_text;
  size_t error_text_length;
} corvane_diagnostic;

/* The diagnostics `corvane explain` lists for the formula; `sample` may be NULL (then names are not judged:
 * with a sample, names it lacks and its dates count too). *check receives them (the caller frees it). */
corvane_status corvane_formula_check(const corvane_formula* formula, const corvane_record* sample,
                                     corvane_check** check);
corvane_status corvane_check_free(corvane_check* check);
corvane_status corvane_check_count(const corvane_check* check, size_t* count);
/* Diagnostic `index` (CORVANE_E_RANGE from count on), in text order. */
corvane_status corvane_check_diagnostic(const corvane_check* check, size_t index, corvane_diagnostic* diagnostic);

/* ---- Record: the variables of a row, a layout fixed once, values replaced by position ------------------- */

/* `names` holds `count` field names; `lengths` their lengths, or NULL when every name is NUL-terminated.
 * Every field starts as nil. *record receives it (the caller frees it). */
corvane_status corvane_record_new(const char* const* names, const size_t* lengths, size_t count,
                                  corvane_record** record);
corvane_status corvane_record_free(corvane_record* record);
/* The position of a field (exact name); CORVANE_E_RANGE when the layout has none. */
corvane_status corvane_record_index(const corvane_record* record, const char* name, size_t length, size_t* field);
/* Replace the value at a position (CORVANE_E_RANGE beyond the layout). Texts are copied. */
corvane_status corvane_record_set_nil(corvane_record* record, size_t field);
corvane_status corvane_record_set_logical(corvane_record* record, size_t field, int value);
/* A number with its decimal count: a negative count is 0; more than 65,536 decimals is CORVANE_E_ARGUMENT. */
corvane_status corvane_record_set_number(corvane_record* record, size_t field, double value, int decimals);
corvane_status corvane_record_set_text(corvane_record* record, size_t field, const char* text, size_t length);
/* A calendar day, 1 January 1 to 31 December 9999; CORVANE_E_ARGUMENT for any other. */
corvane_status corvane_record_set_date(corvane_record* record, size_t field, int year, int month, int day);
corvane_status corvane_record_set_timestamp(corvane_record* record, size_t field, int year, int month, int day,
                                            long millisecond);
/* Every value back to nil. */
corvane_status corvane_record_clear(corvane_record* record);

/* ---- Result: the outcome of one evaluation ----------------------------------------------------------------- */

/* An empty result (nil, no error); *result receives it (the caller frees it). */
corvane_status corvane_result_new(corvane_result** result);
corvane_status corvane_result_free(corvane_result* result);
corvane_status corvane_result_kind(const corvane_result* result, corvane_kind* kind);
/* *ok is 1 when the evaluation recorded no error value, 0 when it did. */
corvane_status corvane_result_ok(const corvane_result* result, int* ok);
/* The error value of this evaluation ("[...]"), length 0 when none. Owned by the result. */
corvane_status corvane_result_error(const corvane_result* result, const char** text, size_t* length);
/* The text form: numbers with their decimals ("12.50"), .T. as "1", dates as MM/DD/YY; "" for arrays and
 * hashes. Owned by the result. */
corvane_status corvane_result_text(const corvane_result* result, const char** text, size_t* length);
/* The display text: NIL, .T./.F., numbers right-aligned. Owned by the result. */
corvane_status corvane_result_display(const corvane_result* result, const char** text, size_t* length);
/* Typed readings; CORVANE_E_KIND when the result is of another kind. An empty date answers year 0.
 * A number comes at its own decimal count: the value the text form shows and formulas compute with
 * (53.87 for a product held as 53.865000000000002 with 2 decimals), so sums match the printed lines;
 * *decimals is that count. A number beyond its text form (10^20 and more, infinities: shown as asterisks)
 * answers its stored double. corvane_result_raw_number answers the double as stored, unrounded. */
corvane_status corvane_result_number(const corvane_result* result, double* value, int* decimals);
corvane_status corvane_result_raw_number(const corvane_result* result, double* value, int* decimals);
corvane_status corvane_result_logical(const corvane_result* result, int* value);
corvane_status corvane_result_date(const corvane_result* result, int* year, int* month, int* day);
corvane_status corvane_result_timestamp(const corvane_result* result, int* year, int* month, int* day,
                                        long* millisecond);

/* ---- Symbol: a barcode as modules --------------------------------------------------------------------------- */

/* What Barcode(content, type) describes ("EAN13", "CODE128", "QR", "DATAMATRIX", ...); *symbol receives it
 * (the caller frees it). A refused request is still a symbol, whose error is set and which has no modules. */
corvane_status corvane_engine_barcode(corvane_engine* engine, const char* content, size_t content_length,
                                      const char* type, size_t type_length, corvane_symbol** symbol);
corvane_status corvane_symbol_free(corvane_symbol* symbol);
/* The builder's refusal, length 0 when the symbol was built. Owned by the symbol. */
corvane_status corvane_symbol_error(const corvane_symbol* symbol, const char** text, size_t* length);
/* The normalised type ("EAN13") and the human-readable text ("1234567890128"). Owned by the symbol. */
corvane_status corvane_symbol_type(const corvane_symbol* symbol, const char** text, size_t* length);
corvane_status corvane_symbol_text(const corvane_symbol* symbol, const char** text, size_t* length);
/* Width and height in modules (height 1 for linear symbols) and the quiet zones in modules. */
corvane_status corvane_symbol_size(const corvane_symbol* symbol, size_t* width, size_t* height);
corvane_status corvane_symbol_quiet_zones(const corvane_symbol* symbol, int* left, int* right, int* top, int* bottom);
/* One row of `width` bytes, 1 for a dark module and 0 for a light one. Owned by the symbol. */
corvane_status corvane_symbol_row(const corvane_symbol* symbol, size_t row, const unsigned char** modules);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_CORVANE_H */
