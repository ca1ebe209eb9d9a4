#!/usr/bin/env python3
"""Writes the starting corpus of every fuzz target into corpus/<target>/.

The starting inputs are small files of the kinds the programs read, written here from scratch:
question files in windows-1251 and UTF-8, stored names, command lines, RTF as a rich-text
box saves it, web archives as office suites and browsers write them, and frame tables in
the fuzz_frame_table input form, Paradox tables written with pxlib (as the lesson tests write
them) in the fuzz_paradox_table input form. Run it again after changing it; it rewrites the folders.
"""
import base64
import ctypes
import os
import shutil
import struct
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def cp(text):
    return text.encode("cp1251")


INPUTS = {
    "text_encoding": {
        "cp1251_crlf": cp("Вопрос 1\r\nОтвет: да\r\n*****\r\n"),
        "utf8_lf": "Урок 1\nСистемы счисления\n".encode("utf-8"),
        "utf8_mark_cr": b"\xef\xbb\xbf" + "Строка\rещё\r".encode("utf-8"),
        "ascii_mixed_breaks": b"a\r\n\r\nb\rc\n\n",
        "unassigned_byte": b"\x98\xc0\xff\x80\xbf",
        "cut_utf8": "ж".encode("utf-8")[:1] + b"abc",
    },
    "stored_path": {
        "picture": b"Jpg\\pic.jpg",
        "page": "HTML\\урок 1.HTM".encode("utf-8"),
        "deeper": b"sub\\SUB\\x.wav",
        "parent_inside": b"html\\..\\jpg\\Pic.JPG",
        "slashes": b"//Sub///sub\\\\X.WAV",
        # Once led out of the course folder to the file beside it.
        "regression_parent_of_folder": b"..\\..\\outside.txt",
    },
    "command_line": {
        "program": b"notepad.exe lesson.txt",
        "quoted_path": b'"C:\\Program Files\\calc.exe" /s',
        "doubled_quote": b'prog "say ""hi""" x',
        "empty_argument": b'prog "" "a b"',
        "unterminated": b'prog "to the end ',
    },
    "question_file": {
        "cp1251": cp("Переведите 101 из двоичной системы.\r\n1) 5\r\n2) 6\r\n*****\r\n"
                     "Сколько будет 7 + 1 в восьмеричной?\r\n*****\r\n"),
        "utf8": "Вопрос без ответа\n*****\nЕщё вопрос\n".encode("utf-8"),
        "rtf": rb"{\rtf1\ansi\ansicpg1251{\fonttbl{\f0 Arial;}}\f0\fs24 "
               rb"\'c2\'ee\'ef\'f0\'ee\'f1 1\par *****\par \b 2\b0\par *****\par }",
        "no_separator": cp("Только текст\r\nбез звёздочек"),
    },
    "rtf": {
        "formatted": rb"{\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fnil Arial;}}"
                     rb"{\colortbl ;\red255\green0\blue0;}\viewkind4\uc1\pard\f0\fs20 "
                     rb"\b\'c6\'e8\'f0\'ed\'fb\'e9\b0  \i\'ea\'f3\'f0\'f1\'e8\'e2\i0  "
                     rb"\ul\cf1 red\cf0\ulnone\par\fs28 big\tab x\line y\par}",
        "unicode": rb"{\rtf1\ansi\uc1 \u1046?\u8364?\uc2\u12354??\par}",
        "skipped_groups": rb"{\rtf1{\*\generator Msftedit;}{\stylesheet{\s0 Normal;}}"
                          rb"{\info{\title t}}{\pict\pngblip 89504e47}text\par}",
        "plain": "Просто текст".encode("utf-8"),
    },
    "web_archive": {
        "office_qp": (
            b"MIME-Version: 1.0\r\n"
            b"Content-Type: multipart/related; boundary=\"----=_NextPart_01\"\r\n\r\n"
            b"------=_NextPart_01\r\n"
            b"Content-Location: file:///C:/Kurs/Gl1.htm\r\n"
            b"Content-Transfer-Encoding: quoted-printable\r\n"
            b"Content-Type: text/html; charset=\"windows-1251\"\r\n\r\n"
            b"<html><body><p>=C3=EB=E0=E2=E0 1</p><img src=3D\"Gl1.files/image001.gif\"></body></html>\r\n"
            b"------=_NextPart_01\r\n"
            b"Content-Location: file:///C:/Kurs/Gl1.files/image001.gif\r\n"
            b"Content-Transfer-Encoding: base64\r\n"
            b"Content-Type: image/gif\r\n\r\n"
            + base64.b64encode(b"GIF89a\x01\x00\x01\x00\x00\x00\x00;") + b"\r\n"
            b"------=_NextPart_01--\r\n"),
        "browser_cid_lf": (
            b"From: <Saved by a browser>\n"
            b"MIME-Version: 1.0\n"
            b"Content-Type: multipart/related; type=\"text/html\"; start=\"<page@x>\"; boundary=\"b\"\n\n"
            b"--b\n"
            b"Content-Type: image/png\n"
            b"Content-ID: <pic@x>\n"
            b"Content-Transfer-Encoding: base64\n\n"
            + base64.b64encode(b"\x89PNG\r\n\x1a\n") + b"\n"
            b"--b\n"
            b"Content-Type: text/html; charset=utf-8\n"
            b"Content-ID: <page@x>\n"
            b"Content-Location: http://site/p/index.html?x=1\n\n"
            + "<img src=\"cid:pic@x\"><a href=\"/img/a.gif\">Страница</a>\n".encode("utf-8") +
            b"--b--\n"),
        "single_page": b"Content-Type: text/html\r\n\r\n<p>one</p>\r\n",
    },
}


# fuzz_frame_table's input: a sequence of cells, each a column byte, a kind byte and the
# value: 0 a new row, 1 an integer (8 bytes), 2 a real (8 bytes), 3 a text and 4 a blob
# (a length byte, then the bytes), 5 NULL.
def cell(column, kind, value=None):
    out = bytes([column, kind])
    if kind == 1:
        out += struct.pack("<q", value)
    elif kind == 2:
        out += struct.pack("<d", value)
    elif kind in (3, 4):
        out += bytes([len(value)]) + value
    return out


def frame(number, right, wrong, streak, picture):
    # Columns as frametable::allFields() lists them: N 0, N_werno 1, N_Noy 2, Yes_x0..Yes_y1
    # 3-6, No_x0 7, Form1_type 11, Image1 12, Kk 13, Html 24, Image2 33, Zedit 47, Memo1 51.
    return (cell(0, 0) + cell(0, 1, number) + cell(1, 1, right) + cell(2, 1, wrong) + cell(7, 1, streak)
            + cell(3, 2, 10.0) + cell(4, 2, 20.5) + cell(5, 2, 100.0) + cell(6, 2, 80.25)
            + cell(11, 1, 1) + cell(12, 3, picture) + cell(13, 1, 1) + cell(24, 3, b"w")
            + cell(47, 3, "да".encode("utf-8")) + cell(51, 3, rb"{\rtf1 \'c2\par}"))


INPUTS["frame_table"] = {
    "lesson": frame(1, 2, 1, 1, b"1.jpg") + frame(2, 3, 1, 1, b"2.jpg") + frame(3, 1, 2, 1, b"EXIT"),
    "blank_and_odd_values": (cell(0, 0) + cell(0, 3, b"1") + cell(1, 5) + cell(2, 2, 2.0)
                             + cell(12, 4, b"\x00\xff") + cell(0, 0) + cell(0, 2, 1.5) + cell(13, 3, b"x")),
}


# fuzz_paradox_table's input: the data file's length (2 bytes, little-endian), the data
# file, then the memo file. The tables are written with pxlib's own writer, as the lesson
# player's tests write theirs; the memo file is padded to whole 4 KB blocks as Paradox does.
PX_ALPHA, PX_SHORT, PX_LONG, PX_NUMBER, PX_LOGICAL, PX_MEMO, PX_FMTMEMO = 0x01, 0x03, 0x04, 0x06, 0x09, 0x0C, 0x0E


class ParadoxField(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("type", ctypes.c_char), ("length", ctypes.c_int),
                ("decimals", ctypes.c_int)]


def paradox_table(fields, rows):
    px = ctypes.CDLL("libpx.so.0")
    px.PX_new.restype = ctypes.c_void_p
    px.PX_create_file.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
    px.PX_set_blob_file.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    px.PX_get_recordsize.argtypes = [ctypes.c_void_p]
    for name in ("PX_put_data_alpha", "PX_put_data_blob"):
        getattr(px, name).argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p] + (
            [ctypes.c_int] if name == "PX_put_data_blob" else [])
    px.PX_put_data_short.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_short]
    px.PX_put_data_long.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    px.PX_put_data_double.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_double]
    px.PX_put_data_byte.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_char]
    px.PX_put_record.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    px.PX_close.argtypes = [ctypes.c_void_p]
    with tempfile.TemporaryDirectory() as folder:
        table, memo = os.path.join(folder, "t.db"), os.path.join(folder, "t.mb")
        # pxlib keeps the field list: it lives as long as this script (PX_delete would free it).
        array = (ParadoxField * len(fields))(*[ParadoxField(n, bytes([t]), l, 0) for n, t, l in fields])
        paradox_table.keep = array
        doc = px.PX_new()
        px.PX_create_file(doc, ctypes.addressof(array), len(fields), table.encode(), 2)
        px.PX_set_blob_file(doc, memo.encode())
        size = px.PX_get_recordsize(doc)
        for row in rows:
            record = ctypes.create_string_buffer(size)
            at = ctypes.addressof(record)
            for (name, kind, length), value in zip(fields, row):
                if value is None:
                    pass
                elif kind == PX_ALPHA:
                    px.PX_put_data_alpha(doc, at, length, cp(value))
                elif kind == PX_SHORT:
                    px.PX_put_data_short(doc, at, length, value)
                elif kind == PX_LONG:
                    px.PX_put_data_long(doc, at, length, value)
                elif kind == PX_NUMBER:
                    px.PX_put_data_double(doc, at, length, value)
                elif kind == PX_LOGICAL:
                    px.PX_put_data_byte(doc, at, length, bytes([value]))
                else:
                    data = cp(value)
                    px.PX_put_data_blob(doc, at, length, data, len(data))
                at += length
            px.PX_put_record(doc, ctypes.addressof(record))
        px.PX_close(doc)
        data, blobs = open(table, "rb").read(), open(memo, "rb").read()
    blobs += bytes(-len(blobs) % 4096)
    return struct.pack("<H", len(data)) + data + blobs


FRAME_FIELDS = [(b"N", PX_LONG, 4), (b"N_werno", PX_SHORT, 2), (b"Yes_x0", PX_NUMBER, 8),
                (b"Image1", PX_ALPHA, 20), (b"Kk", PX_LOGICAL, 1), (b"Memo1", PX_FMTMEMO, 14),
                (b"Memo2", PX_MEMO, 11)]
INPUTS["paradox_table"] = {
    "frames": paradox_table(FRAME_FIELDS, [
        (1, 2, 10.5, "Схемы\\узел.jpg", 1, r"{\rtf1\ansi\ansicpg1251 \'d3\'e7\'e5\'eb\par}", "да\r\nнет"),
        (2, 3, None, "w", 0, "Текст " * 400, "д"),
        (3, 1, 0.0, None, None, None, "Ответ " * 30)]),
    "register": paradox_table([(b"Nom", PX_NUMBER, 8), (b"Fio", PX_ALPHA, 40), (b"Word", PX_ALPHA, 20)], [
        (1.0, "Иванова Анна", "учитель"), (2.0, "Петров", "sova7")]),
}



def regression_old_version_key_marker():
    # A table of version 3.5 whose first key field holds the marker that sends later
    # versions to the second header part: pxlib took a key from memory it never filled and
    # walked garbage block numbers without end.
    data = bytearray(INPUTS["paradox_table"]["register"])
    data[2 + 0x39] = 4
    data[2 + 0x25:2 + 0x29] = b"\x00\xff\x00\xff"
    return bytes(data)


INPUTS["paradox_table"]["regression_old_version_key_marker"] = regression_old_version_key_marker()


def regression_long_number_field():
    # The register's first field, a number, given 16 bytes in the row instead of 8 (and the
    # record 8 bytes longer to match): pxlib copied the 16 bytes into its 8-byte buffer.
    data = bytearray(INPUTS["paradox_table"]["register"])
    size = struct.unpack_from("<H", data, 2)[0]
    struct.pack_into("<H", data, 2, size + 8)
    data[2 + 0x79] = 16
    return bytes(data)


INPUTS["paradox_table"]["regression_long_number_field"] = regression_long_number_field()


def regression_unknown_version_key_marker():
    # The same marker in a table of a version byte pxlib does not know (13): it reads no
    # second header part for it either.
    data = bytearray(regression_old_version_key_marker())
    data[2 + 0x39] = 13
    return bytes(data)


INPUTS["paradox_table"]["regression_unknown_version_key_marker"] = regression_unknown_version_key_marker()


def main():
    for target, inputs in INPUTS.items():
        folder = os.path.join(CORPUS, target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, data in inputs.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
