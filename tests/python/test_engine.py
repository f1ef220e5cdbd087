"""Engine, Formula, Record: error values, the runtime error, host functions and an invoice record loop."""
import datetime
import os
import signal
import sys
from decimal import Decimal

import pytest

import corvane

FAULT = "NULL() > NULL()"


def test_formula_failures_are_results_with_their_error():
    engine = corvane.Engine()
    bad = engine.evaluate('Left("abc", "x")')
    assert not bad.ok
    assert bad.error == "[Funcion Left no valida]"
    good = engine.evaluate('Left("abc", 2)')
    assert good.ok and good.error is None and good.value == "ab"
    assert corvane.evaluate("Nope(1)").error == "[Funcion no implementada: NOPE]"


def test_the_runtime_error_raises_our_exception_by_default():
    engine = corvane.Engine()
    with pytest.raises(corvane.RuntimeError) as raised:
        engine.compile(FAULT).evaluate()
    assert isinstance(raised.value, RuntimeError)
    assert raised.value.operation == ">"
    assert raised.value.error_value == "[Argument error: >]"
    assert engine.evaluate("1 < 2").value is True  # the engine goes on


def test_the_runtime_error_under_the_other_policies():
    answering = corvane.Engine(on_runtime_error="value")
    assert answering.evaluate(FAULT).error == "[Argument error: >]"
    told = []
    handled = corvane.Engine(on_runtime_error=told.append)
    assert handled.evaluate(FAULT).error == "[Argument error: >]"
    assert [e.subcode for e in told] == [1075]

    def refuse(error):
        raise KeyError("host refuses")

    handled.on_runtime_error(refuse)
    with pytest.raises(KeyError):
        handled.evaluate(FAULT)
    with pytest.raises(ValueError):
        handled.on_runtime_error("ignore")


def test_host_functions_in_python():
    engine = corvane.Engine()
    engine.define("Vat", 2, lambda base, rate: base * (rate if rate is not None else Decimal("0.21")))
    engine.define("Fails", 0, lambda: 1 / 0)
    record = corvane.Record(["BASE"])
    record["BASE"] = Decimal("100.00")
    rows = [
        ("Vat(BASE)", Decimal("21.0000"), True),  # a missing argument is None
        ("vat(BASE, 0.1)", Decimal("10.000"), True),
        ('IF(Vat(BASE) > 20, "high", "low")', "high", True),
        ("Fails()", "[Funcion Fails no valida]", False),
    ]
    for formula, value, ok in rows:
        result = engine.compile(formula).evaluate(record)
        assert (formula, result.value, result.ok) == (formula, value, ok)
    with pytest.raises(ValueError):
        engine.define("Left", 1, lambda x: x)


class Abort(BaseException):
    pass


def interrupt():
    os.kill(os.getpid(), signal.SIGINT)  # a real Ctrl-C, which Python's handler turns into KeyboardInterrupt
    return 1


def raising(exception):
    def raise_it():
        raise exception
    return raise_it


@pytest.mark.parametrize("boom, expected", [
    (raising(KeyboardInterrupt), KeyboardInterrupt),
    (lambda: sys.exit(3), SystemExit),
    (raising(Abort("stop")), Abort),
    (interrupt, KeyboardInterrupt),
])
def test_what_is_no_exception_abandons_the_evaluation(boom, expected):
    engine = corvane.Engine()
    calls = []
    engine.define("Boom", 0, boom)
    engine.define("Count", 0, lambda: calls.append(1) or 1)
    record = corvane.Record(["N"])
    formula = engine.compile("Boom() + Count() + N")
    answered = []
    with pytest.raises(expected):
        for n in range(3):  # a record loop
            record["N"] = n
            answered.append(formula.evaluate(record))
    assert answered == [] and calls == []  # abandoned at once: no result, no further host function
    with pytest.raises(expected):
        engine.evaluate("Count() + Boom()")
    assert calls == [1]
    assert engine.evaluate("Count() + 1").value == Decimal(2)  # the engine goes on


# A long evaluation with no host function: five thousand searches of texts of 1 MB.
LONG_FORMULA = "0" + ' + At("x", Str(1, 1000000))' * 5000


def test_ctrl_c_interrupts_a_long_evaluation():
    engine = corvane.Engine()
    engine.set_work_limit(0)
    previous = signal.signal(signal.SIGALRM, signal.default_int_handler)  # the alarm acts as a Ctrl-C
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.01)
        with pytest.raises(KeyboardInterrupt):
            engine.evaluate(LONG_FORMULA)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert engine.evaluate("1 + 1").value == Decimal(2)  # the engine goes on


def test_work_limit_and_cancel():
    engine = corvane.Engine()
    engine.set_work_limit(10000)
    result = engine.evaluate(LONG_FORMULA)
    assert not result.ok and result.value == "[Limite de trabajo excedido: " + LONG_FORMULA + "]"
    # A signal handler may cancel, as a deadline would.
    engine.set_work_limit(0)
    previous = signal.signal(signal.SIGALRM, lambda *_: engine.cancel())
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.01)
        result = engine.evaluate(LONG_FORMULA)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert result.value == "[Evaluacion cancelada: " + LONG_FORMULA + "]"


def test_records_by_position_and_by_name():
    record = corvane.Record(["A", "B"])
    assert len(record) == 2 and record.fields == ["A", "B"] and record.index("B") == 1
    record.fill([1, "x"])
    assert record["B"] == "x" and record[0] == Decimal(1)
    with pytest.raises(KeyError):
        record["C"] = 1
    with pytest.raises(IndexError):
        record.set(2, 1)
    with pytest.raises(IndexError):
        record.fill([1, 2, 3])
    record.clear()
    assert record["A"] is None
    with pytest.raises(TypeError):
        corvane.Engine().evaluate("A", ["not", "a", "record"])


def test_engine_settings(tmp_path):
    engine = corvane.Engine()
    engine.set_state("nPaginaActual", 4)
    assert engine.evaluate("Page()").value == Decimal(4)
    assert engine.state("nPaginaActual") == Decimal(4)
    (tmp_path / "project").mkdir()
    (tmp_path / "project" / "a.txt").write_text("inside")
    (tmp_path / "secret.txt").write_text("secret")
    engine.set_files_root(str(tmp_path / "project"))
    assert engine.evaluate('LoadFile("a.txt")').value == "inside"
    assert engine.evaluate('LoadFile("../secret.txt", "no")').value == "no"
    with pytest.raises(OSError):
        engine.set_files_root(str(tmp_path / "missing"))


def test_invoice_record_loop():
    engine = corvane.Engine()
    amount = engine.compile("QTY * PRICE")
    band = engine.compile('IF(VAT == 21, "general", "reduced")')
    label = engine.compile('Upper(NAME) + " x" + Str(QTY, 3)')
    assert not amount.planned and band.planned
    record = corvane.Record(["QTY", "PRICE", "VAT", "NAME"])
    total = Decimal(0)
    bands = {}
    for line in range(1, 101):
        record.fill([line, Decimal("1.25"), 21 if line % 2 else 10, f"item{line}"])
        total += amount.evaluate(record).value
        name = band.evaluate(record).value
        bands[name] = bands.get(name, 0) + 1
        text = label.evaluate(record).value
        assert text == f"ITEM{line} x{line:3d}"
    assert total == Decimal("1.25") * 5050
    assert bands == {"general": 50, "reduced": 50}


def test_check_lists_the_engines_diagnostics():
    engine = corvane.Engine()
    formula = engine.compile('IF(QTTY = 10, Redondear(PRICE, 2), 0) + FAC.DATE + 30')
    found = [(d.code, d.severity, d.line, d.column, d.token, d.error_text) for d in formula.check()]
    assert found == [
        ("single-equals", "error", 1, 9, "=", "[Expresion no valida: QTTY = 10]"),
        ("unknown-function", "error", 1, 15, "Redondear", "[Funcion no implementada: REDONDEAR]"),
    ]
    assert "write \"==\"" in formula.check()[0].message
    # A sample (a dict or a Record) makes names and dates known.
    sample = {"QTY": 1, "PRICE": 2, "FAC.DATE": datetime.date(2026, 3, 2)}
    codes = [d.code for d in formula.check(sample)]
    assert codes == ["single-equals", "unknown-function", "date-arithmetic"]
    record = corvane.Record(["QTY"])
    assert [d.code for d in engine.compile("QTTY * 2").check(record)] == ["unknown-name"]
    assert engine.compile("QTY * 2").check(record) == []
    with pytest.raises(TypeError):
        formula.check(42)


def test_sums_of_many_invoice_lines_equal_the_sums_of_their_printed_texts():
    # Net amounts on half cents and VAT at 21 %: a double held just off the printed decimal on many lines.
    engine = corvane.Engine()
    vat = engine.compile("QTY * PRICE * 21 / 100")
    record = corvane.Record(["QTY", "PRICE"])
    seed = 20260629
    total = printed = Decimal(0)
    for _ in range(10_000):
        seed = (seed * 1664525 + 1013904223) % 2**32
        qty, cents = 1 + (seed >> 8) % 40, 50 + 100 * ((seed >> 16) % 90)
        record.fill([qty, Decimal(cents) / 100])
        result = vat.evaluate(record)
        total += result.value
        printed += Decimal(result.text)
    assert total == printed
