"""The man pages pass both linters and read at 80 columns, and they, the README and the
programs' own help say the same things: the same configuration keywords, the same exit
codes, the same ringstay-admin options, the same example configuration."""
import os
import re
import subprocess
import unittest

import harness

MAN_DIR = os.path.join(harness.SOURCE, "man")
PAGES = ("ringstay.8", "ringstay-admin.8", "rg.cfg.5")


def read(*parts):
    with open(os.path.join(harness.SOURCE, *parts), encoding="utf-8") as f:
        return f.read()


def rendered(page):
    """The page as man shows it on a terminal of 80 columns, as plain text."""
    environment = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    process = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l",
                              os.path.join(MAN_DIR, page)], env=environment,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return process.returncode, process.stdout.decode("utf-8"), process.stderr.decode("utf-8")


def readme_section(title):
    """The README's text from the heading `title` to the next heading of its level."""
    text = read("README.md")
    start = text.index("\n" + title + "\n")
    level = title.split(" ")[0]
    end = text.find("\n" + level + " ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def table_first_column(section):
    cells = []
    for line in section.splitlines():
        if line.startswith("| ") and not line.startswith("| ---") and not line.startswith("|---"):
            cells.append(line.split("|")[1].strip())
    return cells[1:]  # the header row


def program_help(binary, *arguments):
    process = subprocess.run([binary, *arguments], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return process.stdout.decode("utf-8")


class ManPages(unittest.TestCase):
    def test_each_page_passes_the_linters_and_fits_80_columns(self):
        for page in PAGES:
            with self.subTest(page):
                lint = subprocess.run(["mandoc", "-T", "lint", "-W", "warning",
                                       os.path.join(MAN_DIR, page)],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      timeout=60)
                self.assertEqual((0, b""), (lint.returncode, lint.stdout))
                code, text, warnings = rendered(page)
                self.assertEqual((0, ""), (code, warnings))
                self.assertIn("NAME\n", text)
                long_lines = [line for line in text.splitlines() if len(line) > 80]
                self.assertEqual([], long_lines)
                self.assertNotIn("\u2010", text, "no word is hyphenated at a line end")

    def test_every_keyword_has_its_entry_in_rg_cfg_5_and_the_readme(self):
        table = read("src", "config", "keyword_table.cc")
        known = set(re.findall(r'^      \{\.name = "([A-Z0-9]+)",$', table, re.MULTILINE))
        self.assertGreater(len(known), 40)
        page = read("man", "rg.cfg.5")
        entries = re.findall(r"^\.TP\n\.B[IR]? ([A-Z0-9]+)\b", page, re.MULTILINE)
        self.assertEqual(len(entries), len(set(entries)), "one entry a keyword")
        self.assertEqual(known, set(entries))
        readme = set()
        for cell in table_first_column(readme_section("## Configuration")):
            readme.update(word.strip() for word in cell.split(","))
        self.assertEqual(known, readme)

    def test_the_exit_codes_agree(self):
        readme = {int(cell) for cell in table_first_column(readme_section("## Exit codes"))}
        page = read("man", "ringstay.8")
        section = page[page.index(".SH EXIT STATUS"):page.index(".SH SIGNALS")]
        manual = {int(code) for code in re.findall(r"^\.B (\d+)$", section, re.MULTILINE)}
        help_text = program_help(harness.BINARY, "--help")
        helped = {int(code) for code in re.findall(r"^ +(\d+)  \S", help_text, re.MULTILINE)}
        self.assertEqual(set(range(15)) - {12}, readme)
        self.assertEqual(readme, manual)
        self.assertEqual(readme, helped)

    def test_the_admin_options_agree(self):
        def options(text):
            return set(re.findall(r"(?<![\w-])--[a-z][a-z-]*[a-z]", text))
        readme = options(readme_section("## Operator tools: `ringstay-admin`"))
        manual = options(rendered("ringstay-admin.8")[1])
        helped = set()
        for command in ((), ("check",), ("dir",), ("exitinfo",)):
            helped |= options(program_help(harness.ADMIN_BINARY, *command, "--help"))
        self.assertIn("--user-record", helped)
        self.assertEqual(helped, manual)
        self.assertEqual(helped, readme)

    def test_rg_cfg_5_shows_the_example_configuration(self):
        page = read("man", "rg.cfg.5")
        example = page[page.index(".SH EXAMPLES"):]
        shown = example[example.index(".EX\n") + 4:example.index(".EE\n")]
        self.assertEqual(read("examples", "rg.cfg"), shown.replace("\\e", "\\"))


if __name__ == "__main__":
    unittest.main()
