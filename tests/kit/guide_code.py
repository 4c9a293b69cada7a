"""The guide's code built from the installed kit alone, as C and as C++ with
-Wall -Wextra -Werror: each fragment, compiled and linked against the kit's
headers and libraries (a fragment of C as C99 and as C++11, one of C++ as
C++11), and each example host as C++ too, linked statically as the guide's
section on C++ hosts says, so that it runs with only the kit's DLLs beside
it.
"""
import os
import shutil
import subprocess

import guide_text

WARNINGS = ["-pedantic", "-Wall", "-Wextra", "-Werror"]
SYSTEM_HEADERS = ["stdint.h", "string.h", "wchar.h", "windows.h"]
KIT_HEADERS = ["kelbmp.h", "kelbmp_taglib.h", "kelramn.h", "kelbufio.h"]
LIBRARIES = ["libKELBMP.dll.a", "libkeltiffn.dll.a", "libkelramn.dll.a", "libkelbufio.a"]


def link_inputs(kit):
    """The kit's libraries as files (so that -static cannot pass over the
    import libraries), and the system library minimal_host needs."""
    return [os.path.join(kit, "lib", name) for name in LIBRARIES] + ["-lshell32"]


def fragment_source(declarations, text, cxx):
    """A translation unit holding the fragment: in a function that declares
    what the fragment uses, or as a file of its own, with a main."""
    if declarations is None:
        return text + ("int main() { return 0; }\n" if cxx else "int main(void) { return 0; }\n")
    includes = "".join(f"#include <{name}>\n" for name in SYSTEM_HEADERS)
    includes += "".join(f'#include "{name}"\n' for name in KIT_HEADERS)
    return (f"{includes}\nvoid GuideFragment(void);\nvoid GuideFragment(void) {{\n"
            f"{declarations}\n{text}}}\n\nint main(void) {{ return 0; }}\n")


def compile_and_link(compiler, language, source, kit, output):
    """None, or the compiler's complaint."""
    standard = ["-x", "c", "-std=c99"] if language == "c" else ["-x", "c++", "-std=c++11"]
    static = ["-static"] if language == "cpp" else []
    done = subprocess.run([compiler, *standard, *WARNINGS, "-I", os.path.join(kit, "include"),
                           source, "-x", "none", *link_inputs(kit), *static, "-o", output],
                          capture_output=True, text=True)
    return None if done.returncode == 0 else done.stdout + done.stderr


def build_fragments(guide, kit, work, cc, cxx):
    """Failures of the guide's fragments, each built in every language it
    is in; and of blocks of C or C++ that are marked neither as an example
    nor as a fragment."""
    found, unmarked = guide_text.fragments(guide)
    failures = [f"the guide's block of code at line {line} is marked neither as an example "
                "file nor as a fragment" for line in unmarked]
    if not found:
        failures.append("the guide shows no fragment")
    folder = os.path.join(work, "fragments")
    os.makedirs(folder)
    for line, language, declarations, text in found:
        for built in (["c", "cpp"] if language == "c" else ["cpp"]):
            source = os.path.join(folder, f"line{line}.{built}")
            with open(source, "w", encoding="utf-8") as f:
                f.write(fragment_source(declarations, text, built == "cpp"))
            complaint = compile_and_link(cc if built == "c" else cxx, built, source, kit,
                                         os.path.join(folder, f"line{line}-{built}.exe"))
            if complaint:
                failures.append(f"the guide's fragment at line {line}, as "
                                f"{'C' if built == 'c' else 'C++'}:\n{complaint}")
    return failures


def build_examples_as_cxx(hosts, kit, work, cxx):
    """Builds each example host of the folder hosts as C++, statically, into
    a folder of its own beside the kit's DLLs. Returns (failures, folder)."""
    folder = os.path.join(work, "cxx-hosts")
    os.makedirs(folder)
    for dll in os.listdir(os.path.join(kit, "bin")):
        if dll.endswith(".dll"):
            shutil.copy(os.path.join(kit, "bin", dll), folder)
    failures = []
    for name in sorted(os.listdir(hosts)):
        if not name.endswith(".c"):
            continue
        complaint = compile_and_link(cxx, "cpp", os.path.join(hosts, name), kit,
                                     os.path.join(folder, name[:-2] + ".exe"))
        if complaint:
            failures.append(f"{name} as C++:\n{complaint}")
    return failures, folder
