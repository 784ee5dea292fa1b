"""What the install checks share: a scratch folder of their own, removed afterwards, CMake run
with its output kept for the report, and the report itself (every failure found, or one line
saying the checks passed)."""
import shutil
import subprocess
import tempfile


def run_cmake(cmake, arguments, env=None):
    """CMake run with `arguments`, its output kept: what a failure shows."""
    return subprocess.run([cmake] + arguments, env=env, capture_output=True, text=True)


def run_checks(prefix, checks, passed):
    """Calls checks(folder) with a fresh scratch folder named after `prefix`, which it removes
    after; prints the failures the checks answer, or `passed`. Answers the exit status."""
    folder = tempfile.mkdtemp(prefix=prefix)
    try:
        failures = checks(folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print(passed)
    return 0
