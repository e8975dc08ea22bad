#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the expected menu files of src/menu/menu_writer_test.cc from the menu layout.

Each case lists, by hand, the lines a menu must hold: the network lines in network order,
the totals, and the visible conferences in the menu's order, with their stored figures.
This script only knows the byte layout of each line and how pages are composed; it never
runs tamzo. Run it from anywhere: python3 tests/golden/make_menu_golden.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

H_RULE = b"\xc4"
CLREOL = b"@CLREOL@"
CRLF = b"\r\n"

CAPTIONS = {
    1: "(Sorted by Conference Number)",
    2: "(Sorted by Conference Name)",
    3: "(Sorted by NetWork Name and Conference Number)",
    4: "(Sorted by Conference Name, NetWork Name and Conference Number)",
}

# Colours of the board's usual Tamzo.cfg (kUsualColourLines in tests/menu_test_board.cc).
USUAL_COLOURS = dict(BACKGROUND="1", HILIGHT="B", BORDER="1", CROSSLINES="3",
                     HEADERBAR="E", CONFNUMBER="E", CONFNAME="7", NETWORKNAME="A",
                     ACTIVEMSGS="D", FILEAREAS="3", BLTS="C", DOORS="6")

# Colours of the odd colour lines (the "odd colours" case of the test): fallbacks, bright
# flags, several keys on one line, keys that no line sets (BLTS empty, DOORS never set).
ODD_COLOURS = dict(BACKGROUND="7", HILIGHT="F", BORDER="8", CROSSLINES="4",
                   HEADERBAR="4", CONFNUMBER="1", CONFNAME="F", NETWORKNAME="A",
                   ACTIVEMSGS="A", FILEAREAS="A", BLTS="", DOORS="")


def b(text):
    return text.encode("cp437")


def right(text, width):
    text = str(text)
    return text[:width] if len(text) >= width else " " * (width - len(text)) + text


def left(text, width):
    return str(text)[:width].ljust(width)


def sp(n):
    return b" " * n


class Layout:
    def __init__(self, colours):
        self.c = colours

    def code(self, key):
        return b("@X" + self.c["BACKGROUND"] + self.c[key])

    def left_bar(self):
        return self.code("HILIGHT") + b"\xb3"

    def right_bar(self):
        return self.code("HEADERBAR") + b"@POS:79@" + self.code("BORDER") + b"\xb3" + CLREOL

    def top(self):
        return self.code("HILIGHT") + b"\xda" + H_RULE * 77 + self.code("BORDER") + b"\xbf" + CLREOL

    def conference_heading(self):
        return (self.code("HILIGHT") + b"\xb3  " + self.code("HEADERBAR") +
                b"Conf#@POS:11@Conf@POS:16@Name@POS:27@NetWork@POS:38@Active Msgs" +
                b"@POS:51@File Areas@POS:63@Blts" + b"@POS:69@Doors" + b"@POS:79@" +
                self.code("BORDER") + b"\xb3" + CLREOL + b"@X0F")

    def network_heading(self):
        return (self.code("HILIGHT") + b"\xb3  " + self.code("HEADERBAR") +
                b"@POS:22@NetWork@POS:38@Active Msgs@POS:52@Conferences" + b"@POS:79@" +
                self.code("BORDER") + b"\xb3" + CLREOL + b"@X0F")

    def separator(self):
        return (self.code("HILIGHT") + b"\xb3" + self.code("CROSSLINES") + H_RULE * 77 +
                self.code("BORDER") + b"\xb3" + CLREOL + b"@X04")

    def conference(self, f):
        return (self.left_bar() + self.code("CONFNUMBER") + sp(2) + b(f.number) + sp(2) +
                self.code("CONFNAME") + b(f.name) + sp(2) + self.code("NETWORKNAME") +
                b(f.network) + sp(6) + self.code("ACTIVEMSGS") + b(f.messages) + sp(8) +
                self.code("FILEAREAS") + b(f.areas) + sp(6) + self.code("BLTS") + b(f.blts) +
                sp(3) + self.code("DOORS") + b(f.doors) + self.right_bar())

    def network(self, n):
        return (self.left_bar() + self.code("CONFNUMBER") + sp(20) + b(n.name) + sp(5) +
                self.code("ACTIVEMSGS") + b(n.messages) + sp(8) + b(n.confs) + self.right_bar())

    def network_continued(self, n):
        return (self.left_bar() + self.code("CONFNUMBER") + sp(20) + b(n.name) +
                self.code("ACTIVEMSGS") + sp(5) + b(n.messages) + sp(8) + b(n.confs) +
                self.right_bar())

    def blank(self):
        return (self.left_bar() + self.code("CROSSLINES") + b"@POS:79@" + self.code("BORDER") +
                b"\xb3" + CLREOL)

    def bare_bar(self):
        return self.left_bar() + b"@POS:79@" + self.code("BORDER") + b"\xb3" + CLREOL

    def totals(self, t):
        return (self.left_bar() + self.code("CONFNUMBER") + sp(5) + b"Total System Messages:" +
                sp(2) + b(t.messages) + sp(10) + b"Total Conferences:" + sp(2) + b(t.confs) +
                self.right_bar())

    def caption(self, caption):
        column = 40 - len(caption) // 2
        return (self.left_bar() + self.code("HEADERBAR") + b("@POS:%d@" % column) + b(caption) +
                self.code("BORDER") + b"@POS:79@\xb3" + CLREOL + b"@X04")

    def bottom(self):
        return self.code("BORDER") + b"\xc0" + H_RULE * 77 + self.code("BORDER") + b"\xd9" + CLREOL


def more(ppe):
    return b"@X0B@CLREOL@more" if ppe else b"@X0B@CLREOL@@X0E@MORE@"


TEXT_RULE = H_RULE * 79
TEXT_CONF_HEADING = (sp(2) + b"Conf#" + sp(3) + b"Conf" + sp(4) + b"Name" + sp(4) + b"NetWork" +
                     sp(4) + b"Active Msgs" + sp(2) + b"File Areas" + sp(2) + b"Blts" + sp(2) +
                     b"Doors")
TEXT_NET_HEADING = sp(20) + b"NetWork" + sp(10) + b"Active Msgs" + sp(2) + b"Conferences"


def text_conference(f):
    return (sp(3) + b(f.number) + sp(2) + b(f.name) + sp(2) + b(f.network) + sp(6) +
            b(f.messages) + sp(8) + b(f.areas) + sp(6) + b(f.blts) + sp(3) + b(f.doors))


def text_network(n):
    return sp(20) + b(n.name) + sp(5) + b(n.messages) + sp(8) + b(n.confs)


def text_totals(t):
    return (sp(5) + b"Total System Messages:" + sp(2) + b(t.messages) + sp(10) +
            b"Total Conferences:" + sp(2) + b(t.confs))


class Conf:
    """A conference line from the stored row: number, name, network and four counts."""

    def __init__(self, number, name, network, messages="0", areas="0", blts="0", doors="0"):
        self.number = right(number, 5)
        self.name = left(name, 14)
        self.network = left(network, 9)
        self.messages = right(messages, 5)
        self.areas = right(areas, 3)
        self.blts = right(blts, 3)
        self.doors = right(doors, 3)


class Net:
    """A network line: the stored 14-character NETWORK text and its two figures."""

    def __init__(self, name, messages, confs):
        self.name = left(name, 14)
        self.messages = right(messages, 5)
        self.confs = right(confs, 5)


def compose(networks, totals, conferences, sort=1, ppe=False, header=(), colours=USUAL_COLOURS):
    """The display file and the text copy, as lists of lines without line ends."""
    lay = Layout(colours)
    disp, text = [], []

    def page_header(section, page):
        disp.append(b"@X0F@CLS@@POFF@")
        disp.append(b"@X1F" + sp(3) + b"Korvath - Conference Menu v2.0@X1F@CLREOL@")
        disp.extend(header)
        disp.append(lay.top())
        if page == 1:
            text.append(TEXT_RULE)
        if section == "network":
            disp.append(lay.network_heading())
            text.append(TEXT_NET_HEADING)
        else:
            disp.append(lay.conference_heading())
            if page == 1:
                text.append(TEXT_CONF_HEADING)
        disp.append(lay.separator())
        if page == 1:
            text.append(TEXT_RULE)

    def page_footer(caption=None):
        if caption is not None:
            disp.append(lay.caption(caption))
        disp.append(lay.bottom())
        disp.append(more(ppe))

    # Network section: 11 lines a page; a continued page starts with the other form.
    pages = [networks[i:i + 11] for i in range(0, len(networks), 11)] or [[]]
    for number, lines in enumerate(pages, 1):
        page_header("network", number)
        for i, net in enumerate(lines):
            disp.append(lay.network_continued(net) if number > 1 and i == 0 else lay.network(net))
            text.append(text_network(net))
        if number < len(pages):
            disp.append(lay.separator())
            disp.append(lay.bare_bar())
            page_footer()
        else:
            disp.extend([lay.blank()] * (11 - len(lines)))
            disp.append(lay.separator())
            text.append(TEXT_RULE)
            disp.append(lay.totals(totals))
            text.append(text_totals(totals))
            page_footer()

    # Conference section: 12 slots a page, blank slots on the last page only.
    caption = CAPTIONS[sort]
    pages = [conferences[i:i + 12] for i in range(0, len(conferences), 12)] or [[]]
    for number, lines in enumerate(pages, 1):
        page_header("conference", number)
        for conf in lines:
            disp.append(lay.conference(conf))
            text.append(text_conference(conf))
        disp.extend([lay.blank()] * (12 - len(lines)))
        page_footer(caption)
    return disp, text


def write(name, disp, text):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(b"".join(line + CRLF for line in disp))
    with open(os.path.join(HERE, name + ".TXT"), "wb") as out:
        out.write(b"".join(line + CRLF for line in text))


# The small board (SmallBoard() in the test). Network order: FidoNet, ILink,
# InterNetwork1, Local; ILink's 123456 messages are stored as 12345.
SMALL_NETWORKS = [Net("FidoNet", 1297, 3), Net("ILink", 12345, 1), Net("InterNetwork1", 0, 2),
                  Net("Local", 4, 1)]
SMALL_TOTALS = Net("", 13646, 7)
MAIN = Conf(0, "Main Board", "Local", 4, 0, 1, 0)
CHAT = Conf(1, "Fido Chat", "FidoNet", 1234, 4, 2, 3)
SYSOPS = Conf(2, "Fido Sysops", "FidoNet", 56, 1, 0, 0)
TWENTY = Conf(3, "Fido Twenty", "FidoNet", 7)
ILINK = Conf(4, "ILink Talk", "ILink", 12345, 2)
FOURTEEN = Conf(7, "Fourteen Chars", "InterNetwork1")
NETCUT = Conf(8, "Net Cut", "InterNetwork1")
SMALL_HEADER = [b"@X1F  Welcome to the Test Board@CLREOL@", b"", b"\xb3 @USER@ \xb3"]

write("small_generic_1", *compose(SMALL_NETWORKS, SMALL_TOTALS, [MAIN, CHAT, ILINK, FOURTEEN]))
write("small_generic_2", *compose(SMALL_NETWORKS, SMALL_TOTALS, [CHAT, FOURTEEN, ILINK, MAIN],
                                  sort=2))
write("small_generic_3", *compose(SMALL_NETWORKS, SMALL_TOTALS, [CHAT, ILINK, FOURTEEN, MAIN],
                                  sort=3))
write("small_generic_4", *compose(SMALL_NETWORKS, SMALL_TOTALS, [CHAT, FOURTEEN, ILINK, MAIN],
                                  sort=4))
write("small_sec20", *compose(SMALL_NETWORKS, SMALL_TOTALS,
                              [MAIN, CHAT, TWENTY, ILINK, FOURTEEN, NETCUT]))
write("small_all", *compose(SMALL_NETWORKS, SMALL_TOTALS,
                            [MAIN, CHAT, SYSOPS, TWENTY, ILINK, FOURTEEN, NETCUT]))
write("small_ppe", *compose(SMALL_NETWORKS, SMALL_TOTALS, [MAIN, CHAT, ILINK, FOURTEEN],
                            ppe=True))
write("small_header", *compose(SMALL_NETWORKS, SMALL_TOTALS, [MAIN, CHAT, ILINK, FOURTEEN],
                               header=SMALL_HEADER))
write("small_odd_colours", *compose(SMALL_NETWORKS, SMALL_TOTALS,
                                    [MAIN, CHAT, ILINK, FOURTEEN], colours=ODD_COLOURS))

# The paged board (of the test PagesTwelveNetworksAndThirteenConferencesGivingBackAHiddenSlot):
# conference n (1-14) in network Net01 to Net12 by turn, with 10 n messages; 13 is private
# and falls on the page break.
PAGED_NETWORKS = ([Net("Net01", 140, 2), Net("Net02", 160, 2)] +
                  [Net("Net%02d" % n, 10 * n, 1) for n in range(3, 13)])
PAGED_CONFS = [Conf(n, "Conf %d" % n, "Net%02d" % ((n - 1) % 12 + 1), 10 * n)
               for n in list(range(1, 13)) + [14]]
write("paged", *compose(PAGED_NETWORKS, Net("", 1050, 14), PAGED_CONFS))

# An empty work table: the normal shape with every slot blank and zero totals.
write("empty", *compose([], Net("", 0, 0), []))
