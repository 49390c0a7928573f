#!/usr/bin/env python3
"""Fails when the executable grows past its size budget.

    check_size.py EXE BUDGET_BYTES

bench/exe_size.sh shows where the bytes go.
"""

import os
import sys


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    exe, budget = sys.argv[1], int(sys.argv[2])
    size = os.path.getsize(exe)
    verdict = "within" if size <= budget else "OVER"
    print(f"{os.path.basename(exe)}: {size} bytes, {verdict} the budget of {budget} bytes "
          f"({budget - size:+d} bytes left)")
    return 0 if size <= budget else 1


if __name__ == "__main__":
    sys.exit(main())
