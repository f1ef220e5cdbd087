"""The Corvane report-formula engine.

    import corvane
    engine = corvane.Engine()
    total = engine.compile("QTY * PRICE")
    total.evaluate({"QTY": 3, "PRICE": decimal.Decimal("2.50")}).value   # Decimal('7.50')

Values map both ways: None <-> nil, bool <-> logical, decimal.Decimal <-> number (int and float are
accepted; a number comes back with its own decimal count), str <-> text (bytes accepted), datetime.date <->
date, datetime.datetime <-> timestamp (to the millisecond), list <-> array (tuple accepted), dict <-> hash in
key order. Formula failures are results whose ``error`` is set; the runtime error raises
:class:`corvane.RuntimeError` unless the engine is told otherwise (``on_runtime_error``).

Going in (variables, records, host function results, options and state), nothing changes on the way:

* Missing values are nil: float NaN (numpy's too), ``Decimal('NaN')``, ``pandas.NA`` and ``pandas.NaT``
  (recognised once the host has imported pandas; the package never imports it).
* numpy's integer, floating and ``bool_`` scalars go in as int, float and bool do.
* An engine number keeps 16 significant digits and is written in at most 20 positions: an int or a Decimal
  that it would not give back as written raises ValueError (``Decimal('12345678901234567.89')``,
  ``2**60 + 1``: digits would be lost) or OverflowError (``10**20``, infinities: too large).
* A float goes in with the decimals its repr shows (``3.3`` as ``Decimal('3.3')``, ``2.0`` as
  ``Decimal('2.0')``); when repr needs 17 digits, which the engine cannot write, it goes in as the nearest
  16 (or 15) that it writes back (``0.1 + 0.2`` as ``Decimal('0.3')``).
* A datetime with a UTC offset raises ValueError, since engine timestamps have no zone, unless the engine
  (or the :class:`Record`) is made with ``timezone=``: ``"local"`` takes its wall time in the machine's
  local zone, a ``datetime.tzinfo`` (``datetime.timezone.utc``, ``zoneinfo.ZoneInfo("Europe/Madrid")``) in
  that zone's. Formulas take their engine's setting; naive datetimes go in as they are::

    engine = corvane.Engine(timezone=datetime.timezone.utc)
    record = corvane.Record(["WHEN"], timezone=datetime.timezone.utc)

Host functions (``Engine.define``) that raise an ``Exception`` answer the function's error value; any other
``BaseException`` (``KeyboardInterrupt``, ``SystemExit``) abandons the evaluation and is raised to the caller
of ``evaluate``. Ctrl-C raises ``KeyboardInterrupt`` at the latest when the current evaluation returns.

Threads may share an engine: its calls, and its formulas', take turns through one lock per engine (a
:class:`Record` has its own), waited for with the interpreter lock released. A host function may evaluate
with its own engine; a wait that would deadlock (two threads each holding an engine the other waits for)
raises ``RuntimeError``. One engine per thread needs no turns.
"""

from ._corvane import (  # noqa: F401
    Diagnostic,
    Engine,
    Formula,
    Record,
    Result,
    RuntimeError,
    Symbol,
    __version__,
)

__all__ = ["Diagnostic", "Engine", "Formula", "Record", "Result", "Symbol", "evaluate", "__version__"]

_engine = None


def evaluate(formula, variables=None):
    """Evaluates a formula text once with a module-wide engine (one analysis per text, cached)."""
    global _engine
    if _engine is None:
        _engine = Engine()
    return _engine.evaluate(formula, variables)
