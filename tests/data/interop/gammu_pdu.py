#!/usr/bin/python3
"""Decodes and encodes SMS PDUs with the independent libGammu codec, for the
interoperability test. One request per line on standard input, one answer
line each on standard output; fields are separated by tabs and texts travel
as hexadecimal UTF-8.

  decode <hex PDU with service centre>
    -> type number smsc text coding class udh_type ref16 ref8 part total validity
  encode <coding> <class> <long 0|1> <number> <smsc> <text>
    -> the SMS-DELIVER PDUs (service centre included), separated by spaces
"""
import binascii
import datetime
import sys

import gammu

STAMP = datetime.datetime(2002, 10, 15, 9, 5, 0)


def text_hex(text):
    if isinstance(text, bytes):
        return binascii.hexlify(text).decode()
    return binascii.hexlify(text.encode("utf-8")).decode()


def decode(hex_pdu):
    sms = gammu.DecodePDU(binascii.unhexlify(hex_pdu), SMSC=True)
    udh = sms["UDH"]
    # libGammu sizes a 7-bit text by its septets, so each escape of the
    # extension table leaves a NUL (and stale bytes) behind the text.
    text = (sms["Text"] or "").split("\0")[0]
    fields = [sms["Type"], sms["Number"], sms["SMSC"]["Number"], text_hex(text),
              sms["Coding"], sms["Class"], udh["Type"], udh["ID16bit"], udh["ID8bit"],
              udh["PartNumber"], udh["AllParts"], sms["SMSC"]["Validity"]]
    return "\t".join(str(f) for f in fields)


def encode(coding, klass, long_text, number, smsc, text_in_hex):
    text = binascii.unhexlify(text_in_hex).decode("utf-8")
    if long_text == "1":
        info = {"Class": int(klass), "Unicode": coding == "Unicode_No_Compression",
                "Entries": [{"ID": "ConcatenatedTextLong16bit", "Buffer": text}]}
        messages = gammu.EncodeSMS(info)
    else:
        messages = [{"UDH": {"Type": "NoUDH", "Text": b"", "ID8bit": 0, "ID16bit": 0,
                             "PartNumber": -1, "AllParts": 0},
                     "Text": text.encode("latin-1") if coding == "8bit" else text,
                     "Coding": coding, "Class": int(klass)}]
    pdus = []
    for sms in messages:
        sms.update({"SMSC": {"Location": 0, "Number": smsc, "Validity": "NA"},
                    "Number": number, "DateTime": STAMP, "SMSCDateTime": STAMP,
                    "Folder": 1, "InboxFolder": 1, "Memory": "SM", "Location": 0,
                    "Name": "", "Type": "Deliver", "DeliveryStatus": 0,
                    "ReplyViaSameSMSC": 0, "State": "Read", "MessageReference": 0,
                    "ReplaceMessage": 0, "RejectDuplicates": 0, "Length": 0})
        pdus.append(binascii.hexlify(gammu.EncodePDU(sms, Layout="Deliver")).decode().upper())
    return " ".join(pdus)


for line in sys.stdin:
    request = line.rstrip("\n").split("\t")
    try:
        if request[0] == "decode":
            print(decode(request[1]))
        else:
            print(encode(*request[1:]))
    except Exception as error:  # one failed request must not hide the others
        print("error\t" + str(error).replace("\n", " "))
    sys.stdout.flush()
