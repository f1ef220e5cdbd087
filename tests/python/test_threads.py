"""An engine shared by threads: evaluations take turns, whatever their host functions do, and never deadlock."""
import subprocess
import sys
import textwrap


def run(script):
    """Runs a script in its own interpreter, so that a crash or a deadlock fails the test instead of pytest."""
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(script)], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr[-2000:]
    return done.stdout


def test_threads_sharing_an_engine_with_a_python_host_function_take_turns():
    # New formula texts on every call while the host function lets the other threads run: this crashed the
    # engine within a second before evaluations took turns.
    out = run("""
        import itertools, sys, threading
        from decimal import Decimal
        import corvane

        sys.setswitchinterval(1e-6)
        engine = corvane.Engine()

        def host(x):
            return sum(range(100)) and x

        engine.define("H", 1, host)
        record = corvane.Record(["N"])
        numbers = itertools.count()
        wrong = []

        def work():
            for _ in range(2000):
                n = next(numbers)
                if engine.evaluate(f'IF(H({n}) >= 0, H("{n}") + "x", "")').value != f"{n}x":
                    wrong.append(n)
                formula = engine.compile(f"H(N) * 2 + {n}")
                record["N"] = n
                formula.evaluate(record)

        threads = [threading.Thread(target=work) for _ in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        print(len(wrong))
    """)
    assert out.strip() == "0"


def test_host_functions_that_evaluate_never_deadlock():
    # A host function may evaluate with its own engine. Two threads that each hold one engine and call into
    # the other's would wait for each other for ever: the second to wait gets RuntimeError instead.
    out = run("""
        import threading
        import corvane

        own = corvane.Engine()
        own.define("Twice", 1, lambda x: own.evaluate(f"{x} * 2").value)
        assert own.evaluate("Twice(3) + Twice(4)").value == 14

        first, second = corvane.Engine(), corvane.Engine()
        both_inside = threading.Barrier(2)
        refused = []

        def cross(other):
            def call():
                both_inside.wait()
                try:
                    return other.evaluate("1").value
                except RuntimeError as error:
                    refused.append(str(error))
                    return 0
            return call

        first.define("Cross", 0, cross(second))
        second.define("Cross", 0, cross(first))
        answers = []
        threads = [threading.Thread(target=lambda e=e: answers.append(e.evaluate("Cross()").value))
                   for e in (first, second)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        print(sorted(answers), refused)
    """)
    assert out.startswith("[Decimal('0'), Decimal('1')] ['this engine is in use by a thread that waits for one")
    assert "would deadlock" in out


def test_ctrl_c_reaches_a_thread_waiting_for_its_turn():
    out = run("""
        import os, signal, threading
        import corvane

        engine = corvane.Engine()
        inside, leave = threading.Event(), threading.Event()

        def hold():
            inside.set()
            leave.wait()
            return 1

        engine.define("Hold", 0, hold)
        worker = threading.Thread(target=lambda: engine.evaluate("Hold()"))
        worker.start()
        inside.wait()
        threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT)).start()
        try:
            engine.evaluate("1 + 1")
            print("not interrupted")
        except KeyboardInterrupt:
            print("interrupted while waiting")
        leave.set()
        worker.join()
        print(engine.evaluate("1 + 1").value)  # the turn given up is not lost
    """)
    assert out.split() == ["interrupted", "while", "waiting", "2"]
