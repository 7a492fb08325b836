#!/usr/bin/python3
"""Checks JSON lines against orvanectl's schema (docs/orvane-operation.schema.json).

Usage: check_schema.py SCHEMA [FILE...]   (standard input when no FILE)
Every non-empty line must be one JSON object that the schema accepts. Prints one line per
problem and exits 1 when there is any, 0 otherwise."""
import json
import sys

import jsonschema


def main() -> int:
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    sources = sys.argv[2:] or ["-"]
    problems = 0
    lines = 0
    for source in sources:
        text = sys.stdin.read() if source == "-" else open(source, encoding="utf-8").read()
        for number, line in enumerate(text.splitlines(), 1):
            if not line.strip():
                continue
            lines += 1
            try:
                value = json.loads(line)
            except json.JSONDecodeError as error:
                print(f"{source}:{number}: not JSON: {error}: {line[:200]}")
                problems += 1
                continue
            error = jsonschema.exceptions.best_match(validator.iter_errors(value))
            if error is not None:
                # Under oneOf the branch for the line's own entry says what is wrong.
                for sub in error.context or []:
                    if value.get("entry") in str(sub.schema_path) or sub.validator != "const":
                        error = sub
                        break
                where = "/".join(str(p) for p in error.absolute_path) or "(top)"
                print(f"{source}:{number}: {where}: {error.message[:300]}")
                problems += 1
    if lines == 0:
        print("no line to check")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
