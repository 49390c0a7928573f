#!/usr/bin/env python3
"""Checks the built clicker.exe: its headers, imports and resources.

    check_executable.py PATH.exe VERSION

VERSION is the version record the build was given, as four numbers
(1.0.0.0): the project's file VERSION with a fourth number 0.

Prints one line per problem and exits with 1 if there is any, 2 if the file
cannot be read as a PE image at all, 0 if everything holds.
"""

import struct
import sys

import pefile

MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
SUBSYSTEM_WINDOWS_GUI = 2
FILE_RELOCS_STRIPPED = 0x0001
DLL_DYNAMIC_BASE = 0x0040
DLL_NX_COMPAT = 0x0100

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24

ICON_GROUP_NAME = "DEFAULT_ICON"
ICON_SIDE = 64
ICON_BITS = 32
BITMAPINFOHEADER_SIZE = 40
ICON_COLOUR_SIZE = ICON_SIDE * ICON_SIDE * 4
ICON_MASK_SIZE = ICON_SIDE * ICON_SIDE // 8  # rows of 8 bytes, no padding
ICON_IMAGE_SIZE = BITMAPINFOHEADER_SIZE + ICON_COLOUR_SIZE + ICON_MASK_SIZE

VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD
VOS__WINDOWS32 = 0x4
VFT_APP = 0x1
STRING_TABLE_KEY = "080404B0"  # Chinese (PRC), Unicode
TRANSLATION = (0x0804, 0x04B0)

# Only DLLs that every Windows has; a MinGW runtime DLL here would mean the
# static link did not take.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "msimg32.dll", "advapi32.dll",
    "shell32.dll", "comctl32.dll", "msvcrt.dll", "ntdll.dll",
}


def is_system_dll(name):
    name = name.lower()
    return name in SYSTEM_DLLS or name.startswith("api-ms-win-")


def check_headers(pe, problems):
    machine = pe.FILE_HEADER.Machine
    if machine != MACHINE_I386:
        problems.append(f"machine is {machine:#x}, expected i386 ({MACHINE_I386:#x})")
    if pe.OPTIONAL_HEADER.Magic != PE32_MAGIC:
        problems.append(f"optional header magic is {pe.OPTIONAL_HEADER.Magic:#x}, "
                        f"expected PE32 ({PE32_MAGIC:#x})")
    subsystem = pe.OPTIONAL_HEADER.Subsystem
    if subsystem != SUBSYSTEM_WINDOWS_GUI:
        problems.append(f"subsystem is {subsystem}, expected Windows GUI "
                        f"({SUBSYSTEM_WINDOWS_GUI})")

    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    for bit, name in ((DLL_DYNAMIC_BASE, "DYNAMIC_BASE"), (DLL_NX_COMPAT, "NX_COMPAT")):
        if not flags & bit:
            problems.append(f"DllCharacteristics {flags:#06x} lacks {name} ({bit:#x})")

    # ASLR can only move an image that carries its base relocations.
    if pe.FILE_HEADER.Characteristics & FILE_RELOCS_STRIPPED:
        problems.append("file header says relocations are stripped")
    relocations = pe.OPTIONAL_HEADER.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    if relocations.VirtualAddress == 0 or relocations.Size == 0:
        problems.append("base relocation directory is empty")
    elif not any(block.entries for block in getattr(pe, "DIRECTORY_ENTRY_BASERELOC", [])):
        problems.append("base relocation directory holds no relocations")


def check_imports(pe, problems):
    imported = [entry.dll.decode("ascii", "replace")
                for attr in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT")
                for entry in getattr(pe, attr, [])]
    for dll in imported:
        if not is_system_dll(dll):
            problems.append(f"imports from {dll}, which is not a system DLL")


def resource_type(pe, type_id):
    """The name entries under a numbered resource type.

    A well-formed directory lists each type once; should one list it twice,
    all of its entries count.
    """
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return []
    return [name for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries
            if entry.name is None and entry.id == type_id
            for name in entry.directory.entries]


def resource_bytes(pe, language_entry):
    data = language_entry.data.struct
    return pe.get_data(data.OffsetToData, data.Size)


def language_entries(name_entry):
    return name_entry.directory.entries


def check_icon(pe, problems):
    groups = resource_type(pe, RT_GROUP_ICON)
    if len(groups) != 1:
        problems.append(f"found {len(groups)} icon groups, expected exactly one")
        if not groups:
            return
    group = groups[0]
    if group.name is None:
        problems.append(f"first icon group is numbered ({group.id}), expected the "
                        f"name {ICON_GROUP_NAME}")
        return
    if str(group.name) != ICON_GROUP_NAME:
        problems.append(f"first icon group is named {str(group.name)!r}, "
                        f"expected {ICON_GROUP_NAME}")
        return
    languages = language_entries(group)
    if len(languages) != 1:
        problems.append(f"icon group {ICON_GROUP_NAME} has {len(languages)} "
                        f"languages, expected one")
        return
    language = languages[0]
    if (language.data.lang, language.data.sublang) != (0, 0):
        problems.append(f"icon group {ICON_GROUP_NAME} has language "
                        f"{language.id:#06x}, expected neutral (0)")

    group_data = resource_bytes(pe, language)
    if len(group_data) < 6:
        problems.append(f"icon group {ICON_GROUP_NAME} is truncated")
        return
    reserved, kind, count = struct.unpack_from("<HHH", group_data)
    if (reserved, kind) != (0, 1):
        problems.append(f"icon group header is ({reserved}, {kind}), expected (0, 1)")
    if count != 1 or len(group_data) < 6 + 14:
        problems.append(f"icon group {ICON_GROUP_NAME} holds {count} images, "
                        f"expected one")
        return
    width, height, _, _, _, bits, size, icon_id = \
        struct.unpack_from("<BBBBHHIH", group_data, 6)
    width, height = width or 256, height or 256
    if (width, height, bits) != (ICON_SIDE, ICON_SIDE, ICON_BITS):
        problems.append(f"icon group entry is {width} x {height} at {bits} bpp, "
                        f"expected {ICON_SIDE} x {ICON_SIDE} at {ICON_BITS} bpp")
    if size != ICON_IMAGE_SIZE:
        problems.append(f"icon group entry gives {size} bytes, expected {ICON_IMAGE_SIZE}")

    images = [e for e in resource_type(pe, RT_ICON) if e.name is None and e.id == icon_id]
    if not images:
        problems.append(f"icon image {icon_id} named by {ICON_GROUP_NAME} is missing")
        return
    image = resource_bytes(pe, language_entries(images[0])[0])
    check_icon_image(image, problems)


def check_icon_image(image, problems):
    prefix = f"icon image of {ICON_GROUP_NAME}"
    if image[:8] == b"\x89PNG\r\n\x1a\n":
        problems.append(f"{prefix} is a PNG, expected a DIB")
        return
    if len(image) != ICON_IMAGE_SIZE:
        problems.append(f"{prefix} has {len(image)} bytes, expected {ICON_IMAGE_SIZE}")
        return
    (header_size, width, height, planes, bits, compression) = \
        struct.unpack_from("<IiiHHI", image)
    found = (header_size, width, height, planes, bits, compression)
    expected = (BITMAPINFOHEADER_SIZE, ICON_SIDE, 2 * ICON_SIDE, 1, ICON_BITS, 0)
    if found != expected:
        problems.append(f"{prefix} header (size, width, height, planes, bpp, "
                        f"compression) is {found}, expected {expected}")
        return
    colour = image[BITMAPINFOHEADER_SIZE:BITMAPINFOHEADER_SIZE + ICON_COLOUR_SIZE]
    translucent = sum(1 for alpha in colour[3::4] if alpha != 255)
    if translucent:
        problems.append(f"{prefix} has {translucent} pixels with alpha below 255, "
                        f"expected a fully opaque image")
    mask = image[BITMAPINFOHEADER_SIZE + ICON_COLOUR_SIZE:]
    if any(mask):
        problems.append(f"{prefix} has a mask with set bits, expected all zeros")


class VersionNode:
    """One node of a VS_VERSIONINFO tree: key, value bytes, children."""

    def __init__(self, key, value_type, value, children):
        self.key, self.value_type, self.value, self.children = \
            key, value_type, value, children

    def child(self, key):
        matches = [c for c in self.children if c.key == key]
        return matches[0] if len(matches) == 1 else None

    def text(self):
        return self.value.decode("utf-16-le", "replace").split("\0", 1)[0]


def align4(offset):
    return (offset + 3) & ~3


def parse_version_node(data, offset):
    """Parses the node at offset; offsets count from the start of the block."""
    if offset + 6 > len(data):
        raise ValueError(f"node at {offset} runs past the end")
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    if length < 6 or end > len(data):
        raise ValueError(f"node at {offset} has length {length}")
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
        if key_end + 2 > end:
            raise ValueError(f"key of node at {offset} is not terminated")
    key = data[offset + 6:key_end].decode("utf-16-le", "replace")
    position = align4(key_end + 2)
    # A text value's length counts characters. Some tools write bytes instead,
    # which only makes the value run on into the padding: clip it to the node,
    # and text() stops at the terminator.
    value_size = value_length * 2 if value_type == 1 else value_length
    value = data[position:min(position + value_size, end)]
    position = align4(position + value_size)
    children = []
    while position < end:
        child, child_end = parse_version_node(data, position)
        children.append(child)
        position = align4(child_end)
    return VersionNode(key, value_type, value, children), end


def version_words(text):
    """"1.2.3.4" as the (MS, LS) words of a version record; ValueError unless four numbers below 65536."""
    numbers = [int(part) for part in text.split(".")]
    if len(numbers) != 4 or not all(0 <= n <= 0xFFFF for n in numbers):
        raise ValueError(f"{text!r} is not a version of four numbers")
    return (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])


def check_version(pe, version, problems):
    records = resource_type(pe, RT_VERSION)
    if len(records) != 1:
        problems.append(f"found {len(records)} version records, expected one")
        if not records:
            return
    try:
        root, _ = parse_version_node(
            resource_bytes(pe, language_entries(records[0])[0]), 0)
    except ValueError as error:
        problems.append(f"version record cannot be read: {error}")
        return

    if root.key != "VS_VERSION_INFO" or len(root.value) != 52:
        problems.append("version record has no VS_FIXEDFILEINFO")
    else:
        (signature, _, file_ms, file_ls, product_ms, product_ls, _, file_flags,
         file_os, file_type) = struct.unpack_from("<10I", root.value)
        for name, found, expected in (
                ("signature", signature, VS_FIXEDFILEINFO_SIGNATURE),
                ("file version", (file_ms, file_ls), version_words(version)),
                ("product version", (product_ms, product_ls), version_words(version)),
                ("file flags", file_flags, 0),
                ("file OS", file_os, VOS__WINDOWS32),
                ("file type", file_type, VFT_APP)):
            if found != expected:
                problems.append(f"fixed version info: {name} is "
                                f"{format_fixed(found)}, expected {format_fixed(expected)}")

    string_info = root.child("StringFileInfo")
    tables = string_info.children if string_info else []
    if [t.key for t in tables] != [STRING_TABLE_KEY]:
        problems.append(f"string tables are {[t.key for t in tables]}, "
                        f"expected only {STRING_TABLE_KEY}")
    table = string_info.child(STRING_TABLE_KEY) if string_info else None
    if table:
        for key, expected in (("FileVersion", version), ("ProductVersion", version),
                              ("FileDescription", None), ("ProductName", None)):
            entry = table.child(key)
            found = entry.text() if entry else None
            if expected is None and not found:
                problems.append(f"string table has no text for {key}")
            elif expected is not None and found != expected:
                problems.append(f"string table: {key} is {found!r}, expected {expected!r}")

    var_info = root.child("VarFileInfo")
    translation = var_info.child("Translation") if var_info else None
    pairs = (struct.unpack(f"<{len(translation.value) // 2}H",
                           translation.value[:len(translation.value) // 2 * 2])
             if translation else ())
    if pairs != TRANSLATION:
        problems.append("Translation is " + " ".join(f"{w:#06x}" for w in pairs) +
                        f", expected {TRANSLATION[0]:#06x} {TRANSLATION[1]:#06x}")


def format_fixed(value):
    if isinstance(value, tuple):
        ms, ls = value
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    return f"{value:#x}"


def check_resources(pe, version, problems):
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        problems.append("the executable has no resources")
        return
    if resource_type(pe, RT_MANIFEST):
        problems.append("the executable embeds an application manifest (RT_MANIFEST)")
    check_icon(pe, problems)
    check_version(pe, version, problems)


def check(path, version):
    """The problems found in the executable at path, whose version record should be version, as texts."""
    pe = pefile.PE(path)
    problems = []
    check_headers(pe, problems)
    check_imports(pe, problems)
    check_resources(pe, version, problems)
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path, version = argv
    try:
        version_words(version)
    except ValueError as error:
        print(f"VERSION: {error}", file=sys.stderr)
        return 2
    try:
        problems = check(path, version)
    except (OSError, pefile.PEFormatError) as error:
        print(f"{path}: cannot read as a PE image: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print(f"{path}: {problem}")
    if problems:
        print(f"{path}: {len(problems)} problem(s)")
        return 1
    print(f"{path}: headers, imports and resources as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
