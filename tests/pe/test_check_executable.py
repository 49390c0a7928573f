#!/usr/bin/env python3
"""Makes sure check_executable.py notices faults in a built executable.

    test_check_executable.py PATH.exe VERSION

PATH.exe must pass the check with VERSION (four numbers, as check_executable.py
takes it). Each case patches one fault into a copy of it
and expects the check to name that fault.
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

import pefile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_executable as checker  # noqa: E402

EXECUTABLE = None  # set from the command line
VERSION = None


def resource_type_entry(pe, type_id):
    return next(e for e in pe.DIRECTORY_ENTRY_RESOURCE.entries if e.id == type_id)


def first_language(pe, type_id):
    return resource_type_entry(pe, type_id).directory.entries[0].directory.entries[0]


def resource_offset(pe, type_id):
    """File offset of the data of the first resource of the type."""
    return pe.get_offset_from_rva(first_language(pe, type_id).data.struct.OffsetToData)


def put(data, offset, fmt, value):
    struct.pack_into(fmt, data, offset, value)


def find_after(data, start, length, needle):
    position = data.find(needle, start, start + length)
    assert position >= 0, f"{needle!r} not found"
    return position


def utf16(text):
    return text.encode("utf-16-le")


# Patches: each takes the parsed image and its bytes, and changes the bytes.

def set_header(structure, field, fmt, value):
    def patch(pe, data):
        put(data, getattr(pe, structure).get_field_absolute_offset(field), fmt, value)
    return patch


def clear_dll_flag(bit):
    def patch(pe, data):
        header = pe.OPTIONAL_HEADER
        put(data, header.get_field_absolute_offset("DllCharacteristics"), "<H",
            header.DllCharacteristics & ~bit)
    return patch


def empty_relocations(pe, data):
    directory = pe.OPTIONAL_HEADER.DATA_DIRECTORY[5]
    put(data, directory.get_field_absolute_offset("Size"), "<I", 0)


def import_mingw_dll(pe, data):
    entry = pe.DIRECTORY_ENTRY_IMPORT[0]
    offset = pe.get_offset_from_rva(entry.struct.Name)
    name = b"libgcc".ljust(len(entry.dll) - 4, b"_") + b".dll"
    data[offset:offset + len(name)] = name


def retype_version(new_type):
    """Turns the version record into a resource of another type."""
    def patch(pe, data):
        entry = resource_type_entry(pe, checker.RT_VERSION)
        put(data, entry.struct.get_field_absolute_offset("Name"), "<I", new_type)
    return patch


def rename_icon_group(pe, data):
    group = resource_type_entry(pe, checker.RT_GROUP_ICON).directory.entries[0]
    name_offset = pe.get_offset_from_rva(group.name.rva_ptr)
    length = struct.unpack_from("<H", data, name_offset)[0]
    put(data, name_offset + 2 + 2 * (length - 1), "<H", ord("M"))


def set_icon_group_language(pe, data):
    language = first_language(pe, checker.RT_GROUP_ICON)
    put(data, language.struct.get_field_absolute_offset("Name"), "<I", 0x0409)


def set_group_entry(offset, fmt, value):
    """Changes a field of the single GRPICONDIRENTRY (after the 6-byte header)."""
    def patch(pe, data):
        put(data, resource_offset(pe, checker.RT_GROUP_ICON) + 6 + offset, fmt, value)
    return patch


def set_icon_byte(offset, value):
    def patch(pe, data):
        group = resource_offset(pe, checker.RT_GROUP_ICON)
        icon_id = struct.unpack_from("<H", data, group + 6 + 12)[0]
        image = next(e for e in resource_type_entry(pe, checker.RT_ICON).directory.entries
                     if e.id == icon_id).directory.entries[0]
        data[pe.get_offset_from_rva(image.data.struct.OffsetToData) + offset] = value
    return patch


def set_fixed_info(field_index, value):
    """Changes one DWORD of VS_FIXEDFILEINFO (0 is its signature)."""
    def patch(pe, data):
        start = resource_offset(pe, checker.RT_VERSION)
        size = first_language(pe, checker.RT_VERSION).data.struct.Size
        signature = find_after(data, start, size, struct.pack("<I", 0xFEEF04BD))
        put(data, signature + 4 * field_index, "<I", value)
    return patch


def replace_in_version(after, old, new):
    """Replaces the first old after the text after inside the version record."""
    def patch(pe, data):
        start = resource_offset(pe, checker.RT_VERSION)
        size = first_language(pe, checker.RT_VERSION).data.struct.Size
        anchor = find_after(data, start, size, after) if after else start
        position = find_after(data, anchor, start + size - anchor, old)
        data[position:position + len(new)] = new
    return patch


def faults(version):
    """(what is broken, patch, text the report must contain) for an executable whose record is version."""
    file_ms, _ = checker.version_words(version)
    major, minor = file_ms >> 16, file_ms & 0xFFFF
    # The record's texts changed in their last digit (the fourth number, always 0), so that the patch keeps
    # their length.
    file_text, product_text = version[:-1] + "9", version[:-1] + "8"
    return (
        ("64-bit machine", set_header("FILE_HEADER", "Machine", "<H", 0x8664), "machine"),
        ("console subsystem", set_header("OPTIONAL_HEADER", "Subsystem", "<H", 3), "subsystem"),
        ("no ASLR", clear_dll_flag(checker.DLL_DYNAMIC_BASE), "DYNAMIC_BASE"),
        ("no DEP", clear_dll_flag(checker.DLL_NX_COMPAT), "NX_COMPAT"),
        ("relocations stripped", set_header("FILE_HEADER", "Characteristics", "<H", 0x0103),
         "relocations are stripped"),
        ("no relocation directory", empty_relocations, "relocation directory"),
        ("MinGW runtime DLL imported", import_mingw_dll, "not a system DLL"),
        ("manifest embedded", retype_version(checker.RT_MANIFEST), "manifest"),
        ("second icon group", retype_version(checker.RT_GROUP_ICON), "2 icon groups"),
        ("icon group misnamed", rename_icon_group, "'DEFAULT_ICOM'"),
        ("icon group not neutral", set_icon_group_language, "language 0x0409"),
        ("icon entry 48 wide", set_group_entry(0, "<B", 48), "48 x 64"),
        ("icon entry 8 bpp", set_group_entry(6, "<H", 8), "at 8 bpp"),
        ("icon entry names a missing image", set_group_entry(12, "<H", 999), "missing"),
        ("icon header height 64", set_icon_byte(8, 64), "header"),
        ("translucent pixel", set_icon_byte(40 + 4 * 1000 + 3, 0x80), "alpha"),
        ("mask bit set", set_icon_byte(checker.ICON_IMAGE_SIZE - 1, 0x01), "mask"),
        (f"fixed file version {major}.{minor}.0.1", set_fixed_info(3, 1),
         f"file version is {major}.{minor}.0.1"),
        (f"fixed product version with major {major + 1}", set_fixed_info(4, (major + 1) << 16),
         f"product version is {major + 1}.0."),
        ("debug flag", set_fixed_info(7, 1), "file flags"),
        ("OS NT", set_fixed_info(8, 0x40004), "file OS"),
        ("DLL file type", set_fixed_info(9, 2), "file type"),
        ("string table for US English", replace_in_version(None, utf16("0804"), utf16("0409")),
         "string tables"),
        ("FileVersion text", replace_in_version(utf16("FileVersion\0"), utf16(version),
                                                utf16(file_text)), f"FileVersion is '{file_text}'"),
        ("ProductVersion text", replace_in_version(utf16("ProductVersion\0"), utf16(version),
                                                   utf16(product_text)),
         f"ProductVersion is '{product_text}'"),
        ("Translation English", replace_in_version(utf16("Translation\0"),
                                                   struct.pack("<HH", 0x0804, 0x04B0),
                                                   struct.pack("<HH", 0x0409, 0x04B0)),
         "Translation is 0x0409 0x04b0"),
    )


class CheckExecutableTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(EXECUTABLE, "rb") as f:
            cls.original = f.read()
        cls.folder = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def write(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_original_passes(self):
        # Without this the fault cases would prove nothing.
        self.assertEqual(checker.check(EXECUTABLE, VERSION), [])

    def test_each_fault_is_reported(self):
        pe = pefile.PE(data=self.original)
        for what, patch, expected in faults(VERSION):
            with self.subTest(what):
                data = bytearray(self.original)
                patch(pe, data)
                self.assertNotEqual(data, self.original, "patch changed nothing")
                problems = checker.check(self.write("faulty.exe", bytes(data)), VERSION)
                self.assertTrue(any(expected in p for p in problems),
                                f"expected a report containing {expected!r}, got {problems}")

    def test_exit_codes(self):
        broken = bytearray(self.original)
        clear_dll_flag(checker.DLL_NX_COMPAT)(pefile.PE(data=self.original), broken)
        script = checker.__file__
        for what, path, code in (
                ("good", EXECUTABLE, 0),
                ("faulty", self.write("faulty.exe", bytes(broken)), 1),
                ("not a PE image", self.write("text.exe", b"plain text\n"), 2)):
            with self.subTest(what):
                result = subprocess.run([sys.executable, script, path, VERSION],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip())
    EXECUTABLE = sys.argv.pop(1)
    VERSION = sys.argv.pop(1)
    unittest.main()
