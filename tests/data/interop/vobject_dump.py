"""Prints every property of the vCard or vCalendar objects in a file as an
independent reader (python3-vobject) understands them, one line each:
NAME[;PARAM...]=value, structured values joined with ';', line breaks as \\n.
The file is code page 1250 text, as the program writes it."""
import datetime
import sys

import vobject


def text(value):
    if isinstance(value, vobject.vcard.Name):
        parts = [value.family, value.given, value.additional, value.prefix, value.suffix]
    elif isinstance(value, vobject.vcard.Address):
        parts = [value.box, value.extended, value.street, value.city, value.region,
                 value.code, value.country]
    elif isinstance(value, datetime.datetime):
        return value.strftime("%Y%m%dT%H%M%S")
    elif isinstance(value, list):
        parts = value
    else:
        return str(value).replace("\r\n", "\\n").replace("\n", "\\n")
    parts = [" ".join(p) if isinstance(p, list) else str(p) for p in parts]
    while parts and parts[-1] == "":
        parts.pop()
    return ";".join(parts).replace("\r\n", "\\n").replace("\n", "\\n")


def dump(component, out):
    for child in component.getChildren():
        if isinstance(child, vobject.base.Component):
            out.append("BEGIN=" + child.name)
            dump(child, out)
            out.append("END=" + child.name)
        else:
            params = sorted(child.singletonparams)
            head = ";".join([child.name] + params)
            out.append(head + "=" + text(child.value))


with open(sys.argv[1], "rb") as f:
    data = f.read().decode("cp1250")
lines = []
for component in vobject.readComponents(data):
    lines.append("BEGIN=" + component.name)
    dump(component, lines)
    lines.append("END=" + component.name)
sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))
