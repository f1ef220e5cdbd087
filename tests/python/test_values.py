"""Values both ways: every kind through a record and back, what formulas answer, and what cannot cross."""
import datetime
from decimal import Decimal

import pytest

import corvane

ENGINE = corvane.Engine()
ECHO = ENGINE.compile("X")


def echo(value):
    return ECHO.evaluate({"X": value})


@pytest.mark.parametrize(
    "given, kind, expected",
    [
        (None, "nil", None),
        (True, "logical", True),
        (False, "logical", False),
        (Decimal("2.50"), "number", Decimal("2.50")),
        (Decimal("125.00"), "number", Decimal("125.00")),  # a whole number keeps its decimals
        (Decimal("-0.125"), "number", Decimal("-0.125")),
        (Decimal("1E+3"), "number", Decimal("1000")),
        (7, "number", Decimal("7")),
        (2.5, "number", Decimal("2.5")),  # a float as its shortest text
        ("ñandú €", "text", "ñandú €"),
        ("a\0b", "text", "a\0b"),
        (b"\xff\xfeok", "text", "\udcff\udcfeok"),  # bytes that are not UTF-8 survive as surrogates
        (datetime.date(2026, 6, 29), "date", datetime.date(2026, 6, 29)),
        (datetime.datetime(2026, 6, 29, 12, 34, 56, 789999), "timestamp",
         datetime.datetime(2026, 6, 29, 12, 34, 56, 789000)),  # to the millisecond
        ([1, "a", [None, True]], "array", [Decimal(1), "a", [None, True]]),
        ((1, 2), "array", [Decimal(1), Decimal(2)]),
        ({"b": 1, "a": {"z": "x", "y": []}}, "hash", {"b": Decimal(1), "a": {"z": "x", "y": []}}),
    ],
)
def test_every_kind_round_trips(given, kind, expected):
    result = echo(given)
    assert result.ok and result.error is None
    assert result.kind == kind
    assert result.value == expected
    assert type(result.value) is type(expected)
    if isinstance(expected, Decimal):
        assert str(result.value) == str(expected)  # the decimal count, not only the value
    if isinstance(expected, dict):
        assert list(result.value) == list(expected)  # key order


def test_surrogates_go_back_as_the_same_bytes():
    text = echo(b"\xff\xfeok").value
    assert echo(text).value == text
    assert text.encode("utf-8", "surrogateescape") == b"\xff\xfeok"


def test_formula_results_keep_decimals_and_kinds():
    rows = [
        ("1.50 + 1", "number", Decimal("2.50")),
        ("Str(12.5, 8, 3)", "text", "  12.500"),
        ("3 > 2", "logical", True),
        ("Upper(\"abc\")", "text", "ABC"),
    ]
    for formula, kind, expected in rows:
        result = ENGINE.evaluate(formula)
        assert (formula, result.kind, result.value) == (formula, kind, expected)
        if isinstance(expected, Decimal):
            assert str(result.value) == str(expected)


def test_text_forms_are_the_engines():
    assert echo(Decimal("12.50")).text == "12.50"
    assert echo(True).text == "1"
    assert echo(datetime.date(2026, 6, 29)).text == "06/29/26"
    assert echo(None).display == "NIL"


@pytest.mark.parametrize(
    "given, error",
    [
        (object(), TypeError),
        ({1: "a"}, TypeError),
        ({"x"}, TypeError),
        (2 ** 2000, OverflowError),
    ],
)
def test_values_without_an_engine_kind_are_refused(given, error):
    with pytest.raises(error):
        echo(given)


def test_nesting_is_bounded_both_ways():
    looped = []
    looped.append(looped)
    with pytest.raises(ValueError):
        echo(looped)
    deep = []
    for _ in range(corvane_depth := 200):
        deep = [deep]
    assert corvane_depth > 64
    with pytest.raises(ValueError):
        echo(deep)
