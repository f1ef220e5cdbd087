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
"""

from ._corvane import (  # noqa: F401
    Engine,
    Formula,
    Record,
    Result,
    RuntimeError,
    Symbol,
    __version__,
)

__all__ = ["Engine", "Formula", "Record", "Result", "Symbol", "evaluate", "__version__"]

_engine = None


def evaluate(formula, variables=None):
    """Evaluates a formula text once with a module-wide engine (one analysis per text, cached)."""
    global _engine
    if _engine is None:
        _engine = Engine()
    return _engine.evaluate(formula, variables)
