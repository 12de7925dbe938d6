#!/usr/bin/env python3
"""Writes the version resource of a Windows program as NSIS defines.

version_defines.py PROGRAM OUTPUT

The installer takes its name, maker and version from the program it installs,
so that the two never disagree. Reads the PE file directly: the first RT_VERSION
resource, its fixed file information and its first string table.
"""
import struct
import sys

RT_VERSION = 16
RESOURCE_DIRECTORY = 2
FIXED_INFO_SIGNATURE = 0xFEEF04BD


def pe_header(image):
    """The offset of the PE signature, which the COFF header follows."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    return pe


def section_offset(image, rva):
    """The file offset of a relative virtual address."""
    pe = pe_header(image)
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    table = pe + 24 + optional_size
    for index in range(sections):
        size, address, _, raw = struct.unpack_from("<IIII", image, table + 40 * index + 8)
        if address <= rva < address + size:
            return raw + rva - address
    raise ValueError("address %#x is in no section" % rva)


def resource_root(image):
    pe = pe_header(image)
    magic = struct.unpack_from("<H", image, pe + 24)[0]
    directories = pe + 24 + (96 if magic == 0x10B else 112)
    rva, size = struct.unpack_from("<II", image, directories + 8 * RESOURCE_DIRECTORY)
    if size == 0:
        raise ValueError("the program has no resources")
    return section_offset(image, rva)


def directory_entries(image, root, offset):
    """(id or None for a named entry, offset of the entry's target) of a resource directory."""
    named, numbered = struct.unpack_from("<HH", image, root + offset + 12)
    for index in range(named + numbered):
        name, target = struct.unpack_from("<II", image, root + offset + 16 + 8 * index)
        yield (None if name & 0x80000000 else name), target


def version_resource(image):
    root = resource_root(image)
    for type_id, names in directory_entries(image, root, 0):
        if type_id != RT_VERSION:
            continue
        _, languages = next(directory_entries(image, root, names & 0x7FFFFFFF))
        _, data = next(directory_entries(image, root, languages & 0x7FFFFFFF))
        rva, size = struct.unpack_from("<II", image, root + data)
        start = section_offset(image, rva)
        return image[start:start + size]
    raise ValueError("the program has no version resource")


def align(offset):
    return (offset + 3) & ~3


def read_block(data, offset):
    """One block of the version resource: (key, value bytes, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    value_start = align(key_end + 2)
    value_size = value_length * 2 if value_type == 1 else value_length
    value = data[value_start:value_start + value_size]
    children = []
    child = align(value_start + value_size)
    while child < end:
        children.append(read_block(data, child))
        child = align(children[-1][3])
    return key, value, children, end


def version_strings(data):
    """The fixed file version as four numbers, and the first string table."""
    _, fixed, children, _ = read_block(data, 0)
    signature, _, version_ms, version_ls = struct.unpack_from("<IIII", fixed)
    if signature != FIXED_INFO_SIGNATURE:
        raise ValueError("the version resource has no fixed file information")
    numbers = (version_ms >> 16, version_ms & 0xFFFF, version_ls >> 16, version_ls & 0xFFFF)
    for key, _, tables, _ in children:
        if key == "StringFileInfo" and tables:
            strings = {name: value.decode("utf-16-le").rstrip("\0") for name, value, _, _ in tables[0][2]}
            return numbers, strings
    raise ValueError("the version resource has no string table")


def nsis_text(text):
    return '"%s"' % text.replace("$", "$$").replace('"', '$\\"')


def main(program, output):
    with open(program, "rb") as file:
        numbers, strings = version_strings(version_resource(file.read()))
    program_file = strings["OriginalFilename"]
    defines = {
        "PROGRAM_FILE": program_file,
        "PROGRAM_NAME": program_file.rsplit(".", 1)[0],
        "PRODUCT_NAME": strings["ProductName"],
        "PRODUCT_VERSION": strings["ProductVersion"],
        "COMPANY_NAME": strings["CompanyName"],
        "LEGAL_COPYRIGHT": strings["LegalCopyright"],
        "FILE_VERSION": ".".join(str(number) for number in numbers),
    }
    with open(output, "w", encoding="utf-8-sig") as file:
        file.write("; Read from the version resource of %s.\n" % program.replace("\\", "/").split("/")[-1])
        for name, value in defines.items():
            file.write("!define %s %s\n" % (name, nsis_text(value)))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    main(sys.argv[1], sys.argv[2])
