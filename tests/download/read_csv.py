"""Reads a CSV file with Python's csv module and prints its records as one JSON list of lists.

Used by the download tests to check that a standard CSV reader gets back exactly the cells the
export meant to write."""
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, strict=True))
json.dump(rows, sys.stdout, ensure_ascii=False)
