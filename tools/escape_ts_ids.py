#!/usr/bin/env python3
"""Escapes the message ids of a .ts file in place, after lupdate.

WORKAROUND: lupdate (Qt 6.4) writes id attributes as they are, so that an
id holding a double quote, "&", "<" or a line break makes the file invalid
XML, which lrelease and the next lupdate cannot read. Our ids are the German
literals of Tr("..."), and some quote the menu commands."""
import re
import sys

HEAD = re.compile(r'<message( numerus="yes")? id="(.*?)">(?=\n\s*<(?:location|source|comment|'
                  r'oldsource|extracomment|translatorcomment|translation)\b)', re.S)


def escape(text):
    # An id read back from an escaped file is escaped once again by lupdate
    # only where it holds the raw characters, so an entity is kept.
    text = re.sub(r'&(?!(?:amp|lt|gt|quot|#10);)', '&amp;', text)
    return (text.replace('<', '&lt;').replace('>', '&gt;').replace('"', '&quot;')
            .replace('\n', '&#10;'))


for path in sys.argv[1:]:
    with open(path, encoding='utf-8') as f:
        text = f.read()
    fixed = HEAD.sub(lambda m: '<message%s id="%s">' % (m.group(1) or '', escape(m.group(2))), text)
    if fixed != text:
        with open(path, 'w', encoding='utf-8') as f:
            f.write(fixed)
