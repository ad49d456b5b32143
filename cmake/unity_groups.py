#!/usr/bin/env python3
"""Splits the sources of one target into unity groups that share no name.

usage: unity_groups.py <largest group> <list>
The list holds one line per source, "<target>\t<path>"; the script prints one
line per source, "<target>|<group>|<path>".

Joining files into one translation unit must neither fail to compile nor
change what any call means. So two files share a group only if they declare
no common name at namespace scope (functions, types, variables, aliases,
namespaces, macros, using-declarations of different things). A file gets a
group of its own when it holds a using-directive at file scope or defines a
macro (either would reach the files after it), or when a helper of its own
(in an unnamed namespace or static) bears the name of something a header of
the project declares: in one unit that helper would join the overloads a
later file's call chooses from.
The scan follows the braces to find the declarations at namespace scope.
"""
import pathlib
import re
import sys

SKIP = re.compile(r'^(enum\s*[:{]|}|TEST|TYPED_TEST|INSTANTIATE_|REGISTER_|'
                  r'extern "C"|public:|private:|protected:|'
                  r'return\b|static_assert|friend\b)')
TYPE = re.compile(r'^(?:template\s*<.*>\s*)?(?:struct|class|enum(?:\s+class)?|union)\s+'
                  r'(?:\[\[[^\]]*\]\]\s*)?(?:alignas\([^)]*\)\s*)?(\w+)')
ALIAS = re.compile(r'^using\s+(\w+)\s*=')
USING = re.compile(r'^using\s+((?:\w+::)+\w+(?:\s*,\s*(?:\w+::)+\w+)*)\s*;')
DIRECTIVE = re.compile(r'^using\s+namespace\b')
MACRO = re.compile(r'^\s*#\s*define\s+(\w+)')
NS_OPEN = re.compile(r'^(?:inline\s+)?namespace\s*([\w:]*)\s*\{')
# The last name before the first "(", "=", "{", "[" or ";" of a declaration.
DECL = re.compile(r'^[^(=;{\[]*?((?:\w+::)*~?\w+)\s*(?:<[^()]*>)?\s*[(=;{\[]')
TEMPLATE_HEAD = re.compile(r'^template\s*<(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>\s*')
OPERATOR = re.compile(r'operator\s*(\(\)|[^\s(]+)')
MACRO_CALL = re.compile(r'^[A-Z][A-Z0-9_]*\s*\(')
IDENTIFIER = re.compile(r'\b[A-Za-z_]\w*\b')
ASSIGNED = re.compile(r'\b(\w+)\s*(?:\[[^\]]*\]\s*)*=(?!=)')
ATTRIBUTES = re.compile(r'__attribute__\s*\(\(.*?\)\)\s*|\[\[.*?\]\]\s*')
KEYWORDS = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'alignas',
            'decltype', 'operator', 'const', 'static', 'inline', 'constexpr',
            'namespace',
            # types, never the name a declaration declares: the return type of
            # a function pointer, "bool (*fill)(...)", or a cast that starts a
            # line, "uint32_t(a) << 24"
            'void', 'bool', 'char', 'wchar_t', 'char8_t', 'char16_t',
            'char32_t', 'short', 'int', 'long', 'signed', 'unsigned', 'float',
            'double', 'auto', 'size_t', 'ptrdiff_t', 'intptr_t', 'uintptr_t',
            'int8_t', 'int16_t', 'int32_t', 'int64_t', 'uint8_t', 'uint16_t',
            'uint32_t', 'uint64_t'}
# The innermost template argument list, "<uint8_t[]>" or "<void(int)>": its
# brackets and parentheses are not the declaration's own.
TEMPLATE_ARGS = re.compile(r'<[^<>;{}=]*>')
# A pointer to a function or member function, "(*hook)" or "(CValue::*set)",
# that a line starts to declare: the name in the parentheses is the one
# declared. (Parameters, on the lines that carry on a declaration, declare
# nothing at namespace scope.)
FUNCTION_POINTER = re.compile(r'\(\s*(?:\w+::)*\*\s*(\w+)\s*\)')


# The namespaces whose names a helper of a source file can join or hide: the
# program's own and the global one.
OPEN = {'gesk'}


STRINGS = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')


def macro_arguments(body):
    """The text of the arguments a macro call starts a line with, up to the
    parenthesis that closes them (the rest of the line, if they go on
    past it)."""
    depth = 0
    start = body.index('(')
    for i in range(start, len(body)):
        if body[i] == '(':
            depth += 1
        elif body[i] == ')':
            depth -= 1
            if depth == 0:
                return body[start + 1:i]
    return body[start + 1:]


def declarator(body, starts):
    """A declaration's line without its template argument lists, and, where
    the line starts the declaration, its function pointers as plain names, for
    DECL to find the declared name in."""
    while True:
        shorter = TEMPLATE_ARGS.sub('', body)
        if shorter == body:
            break
        body = shorter
    return FUNCTION_POINTER.sub(r' \1', body) if starts else body


def scan(path):
    """(declared, private, open, brought in, isolated, namespaces) for one
    file: the names it declares at namespace scope, those of them that are its
    own helpers, those that code in the program's namespace or the global one
    finds, the names its using-declarations bring in (short name to what they
    name), whether it holds a using-directive at file scope, and the named
    namespaces it opens (a namespace of the same name elsewhere, say ::ref
    beside gesk::ref, would be hidden by it)."""
    declared, private, opened, used, isolated = set(), set(), set(), {}, False
    spaces = set()
    scopes = []  # a namespace's name ('' when unnamed), or None for any other brace
    starts = True  # whether the line starts a declaration
    helper = False  # whether the declaration under way began with "static"
    in_comment = in_raw = False
    with open(path, encoding='utf-8', errors='replace') as f:
        for raw in f:
            line = raw
            if in_raw:
                if ')"' not in line:
                    continue
                line = line[line.index(')"') + 2:]
                in_raw = False
            if in_comment:
                if '*/' not in line:
                    continue
                line = line[line.index('*/') + 2:]
                in_comment = False
            m = MACRO.match(line)
            if m:
                declared.add(m.group(1))
                isolated = True
                continue
            if line.lstrip().startswith('#'):
                continue
            code = STRINGS.sub('""', line.split('//')[0])
            if 'R"(' in code and ')"' not in code.split('R"(', 1)[1]:
                in_raw = True
                code = code.split('R"(', 1)[0]
            if '/*' in code:
                if '*/' not in code.split('/*', 1)[1]:
                    in_comment = True
                code = re.sub(r'/\*.*?(\*/|$)', '', code)
            stripped = ATTRIBUTES.sub('', code.strip())
            at_namespace = all(s is not None for s in scopes)
            if at_namespace and stripped:
                if starts:
                    helper = stripped.startswith('static ')
                # A declaration's own line after its template head.
                body = TEMPLATE_HEAD.sub('', stripped) if stripped.startswith('template') else stripped
                m = NS_OPEN.match(body)
                if m:
                    scopes.append(m.group(1))
                    # a namespace of the same name elsewhere would hide it
                    # or merge with it
                    for part in m.group(1).split('::'):
                        if part and part not in OPEN:
                            declared.add(part)
                            spaces.add(part)
                    starts = True
                    continue
                if DIRECTIVE.match(body):
                    isolated = True
                names = []
                m = USING.match(body)
                if m:
                    for full in re.split(r'\s*,\s*', m.group(1)):
                        used[full.rsplit('::', 1)[1]] = full
                elif TYPE.match(body) or ALIAS.match(body):
                    names.append((TYPE.match(body) or ALIAS.match(body)).group(1))
                elif SKIP.match(body) or DIRECTIVE.match(body) or not body:
                    pass
                elif 'operator' in body:
                    # operators overload by nature: every one of a symbol clashes
                    names += ['operator' + o for o in OPERATOR.findall(body)]
                elif MACRO_CALL.match(body):
                    # a macro may declare any of the names it is given (but
                    # not those of what follows its arguments, such as the
                    # settings chained onto a benchmark's registration)
                    names += IDENTIFIER.findall(macro_arguments(body))
                else:
                    # also the lines that carry on a declaration begun above
                    m = DECL.match(declarator(body, starts))
                    if m and m.group(1) not in KEYWORDS and '::' not in m.group(1):
                        names.append(m.group(1))
                # every declarator of "int a = 1, b[2] = {...};"
                names += ASSIGNED.findall(body)
                for name in names:
                    declared.add(name)
                    if '' in scopes or helper:
                        private.add(name)
                    if all(n in OPEN for n in scopes):
                        opened.add(name)
            for c in code:
                if c == '{':
                    scopes.append(None)
                elif c == '}' and scopes:
                    scopes.pop()
            if stripped:
                starts = (stripped[-1] in ';{}' or stripped.startswith('template')
                          or stripped.endswith(':'))
    return declared, private, opened | spaces, used, isolated, spaces


def header_names():
    root = pathlib.Path(__file__).resolve().parent.parent
    names = set()
    for header in root.rglob('*.h'):
        rel = header.relative_to(root).parts
        if rel[0].startswith(('build', '.')):
            continue
        names |= scan(header)[2]
    return names


def clash(a, b):
    """Whether two sets of (declared, brought in) names may not share a unit:
    one name declared twice, or brought in by one and declared by the other,
    or brought in by both from different places."""
    (da, ua), (db, ub) = a, b
    if da & db or da & ub.keys() or db & ua.keys():
        return True
    return any(ub.get(k, v) != v for k, v in ua.items())


def group(paths, largest, headers):
    """The groups of one target's sources, as lists of paths."""
    groups = []  # [(declared, brought in), files], or [None, files] for one alone
    for path in paths:
        declared, private, _, used, isolated, spaces = scan(path)
        if isolated or (private | spaces) & headers:
            groups.append([None, [path]])
            continue
        for g in groups:
            if (g[0] is not None and len(g[1]) < largest
                    and not clash(g[0], (declared, used))):
                g[0][0].update(declared)
                g[0][1].update(used)
                g[1].append(path)
                break
        else:
            groups.append([(set(declared), dict(used)), [path]])
    return [g[1] for g in groups]


def main():
    largest = int(sys.argv[1])
    targets = {}
    with open(sys.argv[2], encoding='utf-8') as f:
        for line in f:
            target, path = line.rstrip('\n').split('\t')
            targets.setdefault(target, []).append(path)
    headers = header_names()
    for target, paths in targets.items():
        for i, files in enumerate(group(paths, largest, headers)):
            for path in files:
                print(f'{target}|{i}|{path}')


if __name__ == '__main__':
    main()
