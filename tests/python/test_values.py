"""Values both ways: every kind through a record and back, what formulas answer, and what cannot cross."""
import datetime
import re
import sys
import types
import zoneinfo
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


# ---- What goes in as given, or not at all -------------------------------------------------------------------

try:
    import numpy as np
except ImportError:  # numpy's scalars are then tested where it is installed
    np = None

needs_numpy = pytest.mark.skipif(np is None, reason="numpy is not installed")
HOST_ENGINE = corvane.Engine()
HOST_ENGINE.define("Given", 0, lambda: GIVEN[0])
GIVEN = [None]
GIVEN_ERROR = "[Funcion Given no valida]"


def through_record(value):
    record = corvane.Record(["X"])
    record.set(0, value)
    return ECHO.evaluate(record).value


def through_host_function(value):
    GIVEN[0] = value
    result = HOST_ENGINE.evaluate("Given()")
    if result.error == GIVEN_ERROR:
        raise ValueError(result.error)  # a host function's answer that cannot go in is the function's failure
    return result.value


def through_state(value):
    ENGINE.set_state("nPaginaActual", value)
    return ENGINE.state("nPaginaActual")


ROUTES = {
    "variables": lambda value: echo(value).value,
    "record": through_record,
    "host function": through_host_function,
    "state": through_state,
}


def case_id(value):
    """Test ids: values as repr writes them, cut short (an int of over 4300 digits has no repr)."""
    if isinstance(value, int) and value.bit_length() > 64:
        return f"int of {value.bit_length()} bits"
    return repr(value)[:40]


def numpy_case(make, *rest):
    """A row whose value numpy makes, skipped where numpy is missing."""
    return pytest.param(None if np is None else make(np), *rest, marks=needs_numpy)


@pytest.mark.parametrize("route", ROUTES)
@pytest.mark.parametrize(
    "missing",
    [
        None,
        float("nan"),
        Decimal("NaN"),
        Decimal("sNaN"),
        numpy_case(lambda np: np.float64("nan")),
        numpy_case(lambda np: np.float32("nan")),
    ],
    ids=case_id,
)
def test_missing_values_become_nil_wherever_values_go_in(route, missing):
    assert ROUTES[route](missing) is None
    assert ENGINE.evaluate("ISNULL(X)", {"X": missing}).value is True  # not a 0 that formulas would add up


@pytest.mark.parametrize("route", ROUTES)
def test_pandas_missing_values_become_nil(route):
    pd = pytest.importorskip("pandas")
    assert ROUTES[route](pd.NA) is None
    assert ROUTES[route](pd.NaT) is None
    row = pd.Series([1.5, None, pd.NaT], dtype=object)
    assert ECHO.evaluate({"X": list(row)}).value == [Decimal("1.5"), None, None]


def test_pandas_is_recognised_without_being_imported(monkeypatch):
    # What pandas' NaT is to the conversion: a datetime whose fields read as the year 1.
    class NaTType(datetime.datetime):
        pass

    stand_in = types.ModuleType("pandas")
    stand_in.NaT, stand_in.NA = NaTType(1, 1, 1), object()
    monkeypatch.delitem(sys.modules, "pandas", raising=False)
    assert echo(stand_in.NaT).value == datetime.datetime(1, 1, 1)  # an ordinary datetime while pandas is absent
    with pytest.raises(TypeError):
        echo(stand_in.NA)
    monkeypatch.setitem(sys.modules, "pandas", stand_in)
    assert echo(stand_in.NaT).value is None
    assert echo(stand_in.NA).value is None


@pytest.mark.parametrize("route", ROUTES)
@pytest.mark.parametrize(
    "given, expected",
    [
        numpy_case(lambda np: np.int64(5), Decimal("5")),
        numpy_case(lambda np: np.int32(-7), Decimal("-7")),
        numpy_case(lambda np: np.uint8(200), Decimal("200")),
        numpy_case(lambda np: np.int64(2 ** 53), Decimal(2 ** 53)),
        numpy_case(lambda np: np.float64(3.3), Decimal("3.3")),
        numpy_case(lambda np: np.float32(3.3), Decimal("3.3")),  # its own digits, not the double's 3.2999999523
        numpy_case(lambda np: np.float64(2.0), Decimal("2.0")),
        numpy_case(lambda np: np.bool_(True), True),
        numpy_case(lambda np: np.bool_(False), False),
    ],
    ids=case_id,
)
def test_numpy_scalars_go_in_as_python_numbers_do(route, given, expected):
    value = ROUTES[route](given)
    assert type(value) is type(expected)
    assert str(value) == str(expected)


@pytest.mark.parametrize(
    "given",
    [
        Decimal("1234567890123456"),
        Decimal("0.1234567890123457"),
        Decimal("-99999.999999"),
        Decimal("1.0000000000000000000"),  # a whole number keeps its decimals
        Decimal("0.0000000000000000000000000012"),
        Decimal("10000000000000000000"),  # 20 positions
        Decimal("-1000000000000000000"),
        Decimal("12345678901234560000"),
        2 ** 53,
        -(2 ** 53),
        10 ** 19,
        123456789012345600,
    ],
    ids=case_id,
)
def test_numbers_a_double_holds_as_written_go_in(given):
    result = echo(given)
    assert result.value == given
    assert str(result.value) == str(Decimal(given))
    assert ENGINE.evaluate("X * 1", {"X": given}).value == given  # and formulas reckon with it as given


@pytest.mark.parametrize("route", ["variables", "record", "state"])
@pytest.mark.parametrize(
    "given, error, message",
    [
        (Decimal("12345678901234567.89"), ValueError,
         "Decimal('12345678901234567.89') cannot be held exactly: an engine number keeps 16 significant digits, "
         "and this one would come back as 12345678901234560.00"),
        (2 ** 60 + 1, ValueError, "1152921504606846977 cannot be held exactly: an engine number keeps 16 "
         "significant digits, and this one would come back as 1152921504606846000"),
        (2 ** 53 + 1, ValueError, "would come back as 9007199254740992"),
        (Decimal("9999999999999999"), ValueError, "would come back as 10000000000000000"),
        (Decimal("0.1234567890123456"), ValueError, "would come back as 0.1234567890123455"),
        (Decimal("1E-400"), ValueError, "cannot be held exactly"),
        (Decimal("0E-70000"), ValueError, "Decimal('0E-70000') has more than 65536 decimals"),
        (Decimal("1E-5000000000"), ValueError, "Decimal('1E-5000000000') has more than 65536 decimals"),
        (Decimal("0.1" + "0" * 70000), ValueError, "has more than 65536 decimals"),
        (10 ** 20, OverflowError,
         "100000000000000000000 is too large for an engine number, which is written in at most 20 positions"),
        (-(10 ** 19), OverflowError, "is too large for an engine number"),
        (Decimal("1E+25"), OverflowError, "Decimal('1E+25') is too large for an engine number"),
        (Decimal("1E+999999"), OverflowError, "is too large for an engine number"),
        (10 ** 5000, OverflowError, "this int is too large for an engine number"),
        (1e20, OverflowError, "1e+20 is too large for an engine number"),
        (float("inf"), OverflowError, "inf has no engine number: the engine's numbers are finite"),
        (Decimal("-Infinity"), OverflowError, "Decimal('-Infinity') has no engine number"),
        numpy_case(lambda np: np.uint64(2 ** 64 - 1), ValueError, "would come back as 18446744073709550000"),
        numpy_case(lambda np: np.float64("inf"), OverflowError, "has no engine number"),
    ],
    ids=case_id,
)
def test_numbers_that_would_change_are_refused(route, given, error, message):
    with pytest.raises(error, match=re.escape(message)):
        ROUTES[route](given)


def test_a_host_function_answering_what_cannot_go_in_fails():
    GIVEN[0] = 2 ** 60 + 1
    assert HOST_ENGINE.evaluate("Given()").error == GIVEN_ERROR


@pytest.mark.parametrize("route", ["variables", "host function"])
@pytest.mark.parametrize(
    "given, expected",
    [
        (3.3, "3.3"),  # the decimals repr shows
        (2.0, "2.0"),
        (-0.0, "0.0"),
        (1 / 3, "0.3333333333333333"),
        (1e-05, "0.00001"),
        (1e16, "10000000000000000"),
        (1e19, "10000000000000000000"),
        # repr takes 17 digits, the engine writes 16: the nearest 16 (or 15) it writes back
        (0.1 + 0.2, "0.3"),
        (123456789.12345679, "123456789.1234568"),
        (1.0000000000000002, "1.0"),
    ],
    ids=case_id,
)
def test_floats_go_in_with_the_decimals_they_are_shown_with(route, given, expected):
    value = ROUTES[route](given)
    assert str(value) == expected
    assert ENGINE.evaluate("X * 1", {"X": given}).value == Decimal(expected)  # formulas reckon with the same


AWARE = datetime.datetime(2026, 1, 15, 12, 30, tzinfo=datetime.timezone(datetime.timedelta(hours=2)))


class NoOffset(datetime.tzinfo):
    """A zone that tells no offset: Python counts its datetimes as naive."""

    def utcoffset(self, moment):
        return None


@pytest.mark.parametrize("route", ["variables", "record", "state"])
def test_an_aware_datetime_is_refused_unless_a_zone_is_named(route):
    with pytest.raises(ValueError, match=re.escape(
            "datetime.datetime(2026, 1, 15, 12, 30, tzinfo=datetime.timezone(datetime.timedelta(seconds=7200))) "
            "has a time zone, which an engine timestamp has not")):
        ROUTES[route](AWARE)
    GIVEN[0] = AWARE
    assert HOST_ENGINE.evaluate("Given()").error == GIVEN_ERROR


@pytest.mark.parametrize(
    "timezone, expected",
    [
        (datetime.timezone.utc, datetime.datetime(2026, 1, 15, 10, 30)),
        (zoneinfo.ZoneInfo("Europe/Madrid"), datetime.datetime(2026, 1, 15, 11, 30)),
        (zoneinfo.ZoneInfo("America/New_York"), datetime.datetime(2026, 1, 15, 5, 30)),
        ("local", AWARE.astimezone().replace(tzinfo=None)),
    ],
    ids=case_id,
)
def test_an_aware_datetime_goes_in_as_the_named_zones_wall_time(timezone, expected):
    engine = corvane.Engine(timezone=timezone)
    assert engine.timezone is timezone
    engine.define("Given", 0, lambda: AWARE)
    engine.set_state("nPaginaActual", AWARE)
    record = corvane.Record(["X"], timezone=timezone)
    record["X"] = AWARE
    formula = engine.compile("X")
    assert [
        engine.evaluate("X", {"X": AWARE}).value,
        formula.evaluate({"X": [AWARE]}).value[0],  # a formula takes its engine's zone
        formula.evaluate(record).value,
        engine.evaluate("Given()").value,
        engine.state("nPaginaActual"),
    ] == [expected] * 5
    with pytest.raises(ValueError):
        corvane.Record(["X"])["X"] = AWARE  # a record has its own setting
    naive = datetime.datetime(2026, 1, 15, 12, 30)
    assert engine.evaluate("X", {"X": naive}).value == naive  # naive ones as they are
    assert echo(naive.replace(tzinfo=NoOffset())).value == naive


@pytest.mark.parametrize(
    "timezone, error, message",
    [
        ("Europe/Madrid", ValueError, 'zoneinfo.ZoneInfo("Europe/Madrid") for a zone by name'),
        ("UTC", ValueError, 'timezone must be None, "local" or a datetime.tzinfo'),
        (2, TypeError, 'timezone must be None, "local" or a datetime.tzinfo'),
    ],
)
def test_a_timezone_is_none_local_or_a_tzinfo(timezone, error, message):
    with pytest.raises(error, match=re.escape(message)):
        corvane.Engine(timezone=timezone)
    with pytest.raises(error, match=re.escape(message)):
        corvane.Record(["X"], timezone=timezone)
