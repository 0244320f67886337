# Prints the fields and records of a dBase file as python3-dbfread reads it:
# one "NAME TYPE LENGTH" line per field, then a blank line before each record
# and one "NAME=value" line per column. Text is code page 852 (the file's
# language byte is 0, so the code page is named here).
import sys

import dbfread

table = dbfread.DBF(sys.argv[1], encoding="cp852", char_decode_errors="strict")
for field in table.fields:
    print(field.name, field.type, field.length)
for record in table:
    print()
    for name, value in record.items():
        print(f"{name}={value}")
