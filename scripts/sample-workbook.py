#!/usr/bin/env python3
"""Writes the sample workbook resources/samples/sample-patents.xlsx: about
200 made-up patents (Korean and US records, 2001 to 2020) in the exchange
sheet that the Excel import reads and the Excel export writes: sheet "Sheet1",
row 1 the captions ("No" and the 27 field captions, red on light grey, with
the note on A1), then one patent per row, every cell a text.

Every name in it (applicants, inventors, places) is made up. The numbers come
from a fixed seed and a random generator of this script's own, and the zip
file has fixed dates, so the same script always writes the same workbook.

    scripts/sample-workbook.py [FILE]         writes FILE (default: the sample)
    scripts/sample-workbook.py --check FILE   exit 1 when FILE is not what
                                              this script writes

Only Python's standard library is needed.
"""

import io
import sys
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

SEED = 20240521
DEFAULT_OUT = Path(__file__).resolve().parent.parent / "resources" / "samples" / "sample-patents.xlsx"

# The exchange sheet: "No", then the 27 fields in sheet order, with widths.
CAPTIONS = [
    ("No", 5),
    ("출원번호", 15), ("출원일자", 10), ("등록번호", 10), ("등록일자", 10), ("특허종류", 10),
    ("공개번호", 10), ("공개일자", 10), ("공고번호", 10), ("공고일자", 10), ("우선권번호", 10),
    ("우선권주장일", 10), ("출원인", 15), ("출원인국적", 10), ("발명자", 15), ("IPC 코드", 10),
    ("US Class", 10), ("제목", 20), ("초록", 20), ("청구범위", 20), ("키워드", 10),
    ("검토의견", 10), ("인용특허", 15), ("대응특허", 10), ("중요도코드", 10), ("기술코드", 10),
    ("기술특성", 10), ("대표도면", 10),
]
NOTE = "칼럼을 이동할 수는 있으나 칼럼이름을 편집하시면 벨테리온으로 다시 Import할 수 없습니다."


class Random:
    """xorshift64*: the same numbers on every Python and machine."""

    def __init__(self, seed):
        self.state = seed or 1

    def next(self):
        x = self.state
        x ^= (x >> 12)
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= (x >> 27)
        self.state = x
        return (x * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF

    def below(self, n):
        return (self.next() >> 11) % n

    def between(self, low, high):
        return low + self.below(high - low + 1)

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]

    def weighted(self, items):
        """items: (value, weight) pairs."""
        total = sum(w for _, w in items)
        at = self.below(total)
        for value, weight in items:
            if at < weight:
                return value
            at -= weight
        return items[-1][0]

    def sample(self, items, k):
        pool = list(items)
        out = []
        for _ in range(min(k, len(pool))):
            out.append(pool.pop(self.below(len(pool))))
        return out


# ------------------------------------------------------------- made-up names

# Applicants: (name, country, weight among the Korean or US records, field).
KR_APPLICANTS = [
    ("하늬솔에너지 주식회사", "KR", 30, "cell"),
    ("가람누리소재 주식회사", "KR", 20, "cathode"),
    ("별무리배터리 주식회사", "KR", 18, "cell"),
    ("다솜빛전자 주식회사", "KR", 12, "bms"),
    ("온새미모빌리티 주식회사", "KR", 9, "pack"),
    ("희나리화학 주식회사", "KR", 7, "electrolyte"),
    ("마루솔기술연구원", "KR", 4, "anode"),
]
# Joint applicant of some Korean records.
KR_UNIVERSITY = ("새솔대학교 산학협력단", "KR")
US_APPLICANTS = [
    ("Quillfeather Power Systems, Inc.", "US", 14, "bms"),
    ("Bramblecote Cell Technologies LLC", "US", 11, "cell"),
    ("Northmere Materials Corp.", "US", 8, "cathode"),
    ("Tidewick Motors, Inc.", "US", 6, "pack"),
    ("Larkspur Vale University", "US", 3, "electrolyte"),
]

KR_SURNAMES = "김 이 박 최 정 강 조 윤 장 임 한 오 서 신 권 황 안 송 류 홍".split()
KR_FIRST_SYLLABLES = "경 규 다 도 동 민 보 서 석 선 성 세 소 수 승 시 연 영 예 우 원 유 윤 은 재 정 주 준 지 진 찬 채 태 하 한 현 형 혜 희".split()
KR_SECOND_SYLLABLES = "경 규 란 린 민 빈 서 석 선 솔 수 아 연 영 우 원 윤 은 인 준 지 진 철 하 현 호 환 훈 희".split()
US_FIRST = ("Alden Brina Cassius Delphine Emrys Fenna Garrick Hollis Ines Jarrah Keziah Linus Marisol "
            "Niall Odessa Perrin Quincy Rosalind Soren Tamsin Ulric Verity Wystan Yara").split()
US_LAST = ("Ashcombe Brackwell Corriveau Dunmore Eskridge Fairholt Gorsedene Hallowby Ingleton Jessamy "
           "Kettleby Lowrance Marrowfield Nettlecombe Orrisdale Pendlebury Quarrington Rookwood "
           "Saltmarsh Thistlewood Underhay Vexley Winterbourne Yarrowby").split()


def korean_name(rnd):
    return rnd.pick(KR_SURNAMES) + rnd.pick(KR_FIRST_SYLLABLES) + rnd.pick(KR_SECOND_SYLLABLES)


def us_name(rnd):
    return rnd.pick(US_FIRST) + " " + rnd.pick(US_LAST)


# ------------------------------------------------------------- technology

# Per field: IPC codes (the form the import keeps), Korean and English title
# pieces, keywords, US classes.
FIELDS = {
    "cathode": {
        "ipc": ["H01M-004/525", "H01M-004/505", "H01M-004/131", "C01G-053/00"],
        "ko": ["니켈 함량이 높은 양극 활물질", "코팅층을 갖는 양극재", "단결정 양극 활물질의 제조 방법",
               "리튬 복합 전이금속 산화물"],
        "en": ["High-nickel cathode active material", "Coated cathode particles",
               "Method of making single-crystal cathode material", "Lithium transition-metal composite oxide"],
        "kw": ["양극재", "니켈", "코팅"],
        "kw_en": ["cathode", "nickel", "coating"],
        "us": ["429/223", "429/231.95"],
    },
    "anode": {
        "ipc": ["H01M-004/133", "H01M-004/38", "H01M-004/587", "H01M-004/134"],
        "ko": ["실리콘 탄소 복합 음극재", "흑연 음극 활물질", "부피 팽창을 줄인 음극", "음극용 바인더"],
        "en": ["Silicon-carbon composite anode", "Graphite anode active material",
               "Anode with reduced swelling", "Binder for negative electrodes"],
        "kw": ["음극재", "실리콘", "흑연"],
        "kw_en": ["anode", "silicon", "graphite"],
        "us": ["429/231.8", "429/217"],
    },
    "electrolyte": {
        "ipc": ["H01M-010/0567", "H01M-010/0562", "H01M-010/0568", "H01M-010/052"],
        "ko": ["난연성 전해액 첨가제", "황화물계 고체 전해질", "고전압용 전해액", "겔 고분자 전해질"],
        "en": ["Flame-retardant electrolyte additive", "Sulfide solid electrolyte",
               "Electrolyte for high-voltage cells", "Gel polymer electrolyte"],
        "kw": ["전해액", "고체전해질", "첨가제"],
        "kw_en": ["electrolyte", "solid electrolyte", "additive"],
        "us": ["429/326", "429/322"],
    },
    "cell": {
        "ipc": ["H01M-010/0525", "H01M-010/058", "H01M-050/409", "H01M-010/04"],
        "ko": ["파우치형 이차전지", "전극 조립체 및 이를 포함하는 이차전지", "분리막이 개선된 리튬 이차전지",
               "원통형 전지의 제조 방법"],
        "en": ["Pouch-type secondary battery", "Electrode assembly and secondary battery comprising it",
               "Lithium secondary battery with improved separator", "Method of manufacturing a cylindrical cell"],
        "kw": ["이차전지", "전극조립체", "분리막"],
        "kw_en": ["secondary battery", "electrode assembly", "separator"],
        "us": ["429/94", "429/144"],
    },
    "bms": {
        "ipc": ["G01R-031/382", "H02J-007/00", "G01R-031/367", "H01M-010/48"],
        "ko": ["배터리 잔존 용량 추정 장치", "셀 밸런싱 회로", "배터리 관리 시스템 및 방법",
               "전지의 열화 진단 방법"],
        "en": ["Apparatus for estimating remaining battery capacity", "Cell balancing circuit",
               "Battery management system and method", "Method of diagnosing battery degradation"],
        "kw": ["배터리관리", "충전상태", "열화"],
        "kw_en": ["battery management", "state of charge", "degradation"],
        "us": ["320/132", "702/63"],
    },
    "pack": {
        "ipc": ["H01M-050/20", "B60L-058/12", "H01M-010/613", "H01M-050/249"],
        "ko": ["냉각 구조를 갖는 배터리 팩", "전기차용 배터리 모듈", "배터리 팩의 열 폭주 차단 구조",
               "배터리 모듈 하우징"],
        "en": ["Battery pack with cooling structure", "Battery module for electric vehicles",
               "Structure blocking thermal runaway in a battery pack", "Battery module housing"],
        "kw": ["배터리팩", "냉각", "전기차"],
        "kw_en": ["battery pack", "cooling", "electric vehicle"],
        "us": ["429/120", "180/68.5"],
    },
}


def date_text(year, rnd):
    return "%04d-%02d-%02d" % (year, rnd.between(1, 12), rnd.between(1, 28))


def later(date, rnd, months_low, months_high):
    year, month, day = (int(p) for p in date.split("-"))
    month += rnd.between(months_low, months_high)
    year += (month - 1) // 12
    month = (month - 1) % 12 + 1
    return "%04d-%02d-%02d" % (year, month, min(day, 28))


def filing_year(rnd):
    # Two decades, with more filings in the later years.
    return rnd.weighted([(y, 2 + (y - 2001) // 3) for y in range(2001, 2021)])


def make_patents():
    """The records, sorted by filing date, numbered in the order of their
    dates: application, publication and registration numbers each count up
    per country (and per year where the number holds one)."""
    rnd = Random(SEED)
    inventors = {}  # applicant -> its inventors

    def team(applicant, country, count):
        pool = inventors.setdefault(applicant, [])
        while len(pool) < 6:
            pool.append(korean_name(rnd) if country == "KR" else us_name(rnd))
        return rnd.sample(pool, count)

    patents = []
    for _ in range(124):
        name, country, _, field = rnd.weighted([(a, a[2]) for a in KR_APPLICANTS])
        patents.append(new_patent(rnd, "KR", name, country, field, team))
    for _ in range(46):
        name, country, _, field = rnd.weighted([(a, a[2]) for a in US_APPLICANTS])
        patents.append(new_patent(rnd, "US", name, country, field, team))
    # US filings of Korean applicants that claim a Korean record's priority:
    # the two records name each other as family members.
    for kr in rnd.sample([p for p in patents if p["country"] == "KR"], 30):
        us = new_patent(rnd, "US", kr["assignees"][0], "KR", kr["field"], team,
                        appl_date=later(kr["appl_date"], rnd, 6, 11))
        us["assignees"], us["assignees_country"] = kr["assignees"], kr["assignees_country"]
        us["inventors"] = kr["inventors"]
        us["priority_of"] = kr
        us["family"] = [kr]
        kr["family"].append(us)
        us["ipc"] = kr["ipc"]
        us["title_index"] = kr["title_index"]
        patents.append(us)
    # Inventors who changed employer: two of the first applicant's inventors
    # file for the second from 2014 on.
    movers = inventors[KR_APPLICANTS[0][0]][:2]
    for p in patents:
        if p["assignees"][0] == KR_APPLICANTS[1][0] and int(p["appl_date"][:4]) >= 2014 and rnd.chance(40):
            p["inventors"] = p["inventors"][:1] + [m for m in rnd.sample(movers, 1) if m not in p["inventors"]]

    number_patents(patents, rnd)

    # Citations: earlier records of the sample by application number, and
    # now and then a document outside it.
    for i, p in enumerate(patents):
        earlier = [q for q in patents[:i] if q["field"] == p["field"] or rnd.chance(10)]
        cites = [q["appl_num"] for q in rnd.sample(earlier, rnd.between(0, 3))] if earlier else []
        if rnd.chance(25):
            cites.append("JP%04d-%06d" % (int(p["appl_date"][:4]) - rnd.between(2, 6), rnd.between(10000, 999999)))
        p["citations"] = cites
    return patents


def new_patent(rnd, country, applicant, applicant_country, field, team, appl_date=None):
    appl_date = appl_date or date_text(filing_year(rnd), rnd)
    p = {
        "country": country,
        "field": field,
        "appl_date": appl_date,
        "assignees": [applicant],
        "assignees_country": [applicant_country],
        "priority": [],
        "priority_of": None,
        "family": [],
    }
    if country == "KR" and rnd.chance(12):
        p["assignees"].append(KR_UNIVERSITY[0])
        p["assignees_country"].append(KR_UNIVERSITY[1])
    p["inventors"] = team(applicant, applicant_country, rnd.between(1, 4))
    codes = FIELDS[field]["ipc"]
    if rnd.chance(60):
        p["ipc"] = [codes[0]] + rnd.sample(codes[1:], rnd.between(0, 2))
    else:
        p["ipc"] = rnd.sample(codes, rnd.between(1, 3))
    p["title_index"] = rnd.below(len(FIELDS[field]["ko"]))
    # A domestic priority now and then for the Korean records: an earlier
    # application outside the sample.
    year = int(appl_date[:4])
    if country == "KR" and rnd.chance(15):
        p["priority"] = [("KR%04d-%07d" % (year - 1, rnd.between(100000, 999999)), later(date_text(year - 1, rnd), rnd, 0, 0))]
    # Published 18 months after filing; granted two to four years after
    # filing, except for most of the latest filings.
    p["public_date"] = later(appl_date, rnd, 17, 19)
    granted = year <= 2018 and rnd.chance(65)
    p["reg_date"] = later(appl_date, rnd, 24, 48) if granted else ""
    utility = country == "KR" and rnd.chance(6)
    p["kind"] = ("등록" if granted else "공개") + ("실용" if utility else "특허")
    return p


def number_patents(patents, rnd):
    patents.sort(key=lambda p: p["appl_date"])
    counters = {}

    def next_number(key, start, step):
        counters[key] = counters.get(key, start) + rnd.between(1, step)
        return counters[key]

    for p in patents:
        c, year = p["country"], int(p["appl_date"][:4])
        p["appl_num"] = "%s%04d-%07d" % (c, year, next_number((c, "appl", year), 1000 if c == "KR" else 100000, 400))
    for p in sorted(patents, key=lambda p: p["public_date"]):
        c, year = p["country"], int(p["public_date"][:4])
        p["public_num"] = "%s%04d-%07d" % (c, year, next_number((c, "public", year), 2000 if c == "KR" else 200000, 400))
    for p in sorted((p for p in patents if p["reg_date"]), key=lambda p: p["reg_date"]):
        if p["country"] == "KR":
            p["reg_num"] = "KR10-%07d" % next_number(("KR", "reg"), 400000, 6000)
        else:
            p["reg_num"] = "US%d" % next_number(("US", "reg"), 6800000, 20000)
    for p in patents:
        p.setdefault("reg_num", "")
        if p["priority_of"]:
            p["priority"] = [(p["priority_of"]["appl_num"], p["priority_of"]["appl_date"])]
        p["families"] = [q["appl_num"] for q in p["family"]]


def rows_of(patents):
    rows = []
    for n, p in enumerate(patents, start=1):
        f = FIELDS[p["field"]]
        korean = p["country"] == "KR"
        title = (f["ko"] if korean else f["en"])[p["title_index"]]
        if korean:
            abstract = "본 발명은 %s에 관한 것이다. %s의 성능과 수명을 높인다." % (title, f["kw"][0])
            claims = "1. 다음을 포함하는 %s: %s 및 %s." % (title, f["kw"][1], f["kw"][2])
        else:
            abstract = "The invention relates to %s and improves its capacity and life." % (title[0].lower() + title[1:])
            claims = "1. %s comprising %s and %s." % (title, f["kw_en"][1], f["kw_en"][2])
        row = {
            "No": str(n),
            "출원번호": p["appl_num"],
            "출원일자": p["appl_date"],
            "등록번호": p["reg_num"],
            "등록일자": p["reg_date"],
            "특허종류": p["kind"],
            "공개번호": p["public_num"],
            "공개일자": p["public_date"],
            "우선권번호": "|".join(num for num, _ in p["priority"]),
            "우선권주장일": "|".join(date for _, date in p["priority"]),
            "출원인": "|".join(p["assignees"]),
            "출원인국적": "|".join(p["assignees_country"]),
            "발명자": "|".join(p["inventors"]),
            "IPC 코드": "|".join(p["ipc"]),
            "US Class": "" if korean else "|".join(f["us"]),
            "제목": title,
            "초록": abstract,
            "청구범위": claims,
            "키워드": "|".join(f["kw"] if korean else f["kw_en"]),
            "인용특허": "|".join(p["citations"]),
            "대응특허": "|".join(p["families"]),
        }
        rows.append([row.get(caption, "") for caption, _ in CAPTIONS])
    return rows


# ------------------------------------------------------------- the workbook

def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def written_width(chars):
    """A column width as a spreadsheet writes it: the width in characters of
    the standard font (7 pixels a digit) plus 5 pixels of padding, in 256ths
    of a character."""
    pixels = int(chars * 7 + 0.5) + 5
    return "%.16g" % (int(pixels / 7 * 256) / 256)


def x(text):
    return escape(text, {'"': "&quot;"})


def workbook_parts(rows):
    strings, index = [], {}

    def sst(text):
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return index[text]

    last_col = column_name(len(CAPTIONS) - 1)
    sheet = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
             'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
             '<dimension ref="A1:%s%d"/>' % (last_col, len(rows) + 1),
             '<sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>'
             '<sheetFormatPr defaultRowHeight="15"/><cols>']
    for i, (_, width) in enumerate(CAPTIONS):
        sheet.append('<col min="%d" max="%d" width="%s" customWidth="1"/>' % (i + 1, i + 1, written_width(width)))
    sheet.append('</cols><sheetData>')
    # The caption row is 15 points high, the sheet's default height.
    sheet.append('<row r="1" spans="1:%d" s="1" customFormat="1">' % len(CAPTIONS))
    for i, (caption, _) in enumerate(CAPTIONS):
        sheet.append('<c r="%s1" s="1" t="s"><v>%d</v></c>' % (column_name(i), sst(caption)))
    sheet.append('</row>')
    for r, cells in enumerate(rows, start=2):
        sheet.append('<row r="%d" spans="1:%d" ht="13.5" customHeight="1">' % (r, len(CAPTIONS)))
        for i, text in enumerate(cells):
            if text:
                sheet.append('<c r="%s%d" t="s"><v>%d</v></c>' % (column_name(i), r, sst(text)))
        sheet.append('</row>')
    sheet.append('</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" '
                 'footer="0.3"/><legacyDrawing r:id="rId1"/></worksheet>')

    shared = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">'
              % (len(strings), len(strings))]
    shared += ['<si><t xml:space="preserve">%s</t></si>' % x(s) for s in strings]
    shared.append('</sst>')

    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
            '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
            '<Override PartName="/xl/comments1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"/>'
            '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
            '</Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>'
            '</Relationships>',
        "docProps/core.xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/">'
            '<dc:title>Sample patents (made up)</dc:title></cp:coreProperties>',
        "xl/workbook.xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<bookViews><workbookView activeTab="0"/></bookViews>'
            '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
            '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
            '</Relationships>',
        "xl/styles.xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<fonts count="3"><font><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/></font>'
            '<font><sz val="11"/><color rgb="FFFF0000"/><name val="Calibri"/><family val="2"/></font>'
            '<font><sz val="8"/><color indexed="81"/><name val="Tahoma"/><family val="2"/></font></fonts>'
            '<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>'
            '<fill><patternFill patternType="solid"><fgColor rgb="FFC0C0C0"/><bgColor indexed="64"/></patternFill></fill></fills>'
            '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
            '<xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1" applyAlignment="1">'
            '<alignment horizontal="center"/></xf></cellXfs>'
            '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
            '</styleSheet>',
        "xl/worksheets/sheet1.xml": "".join(sheet),
        "xl/sharedStrings.xml": "".join(shared),
        "xl/worksheets/_rels/sheet1.xml.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing" Target="../drawings/vmlDrawing1.vml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="../comments1.xml"/>'
            '</Relationships>',
        "xl/comments1.xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<authors><author></author></authors><commentList><comment ref="A1" authorId="0"><text>'
            '<r><rPr><sz val="8"/><color indexed="81"/><rFont val="Tahoma"/><family val="2"/></rPr>'
            '<t xml:space="preserve">%s</t></r></text></comment></commentList></comments>' % x(NOTE),
        "xl/drawings/vmlDrawing1.vml":
            '<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
            'xmlns:x="urn:schemas-microsoft-com:office:excel">'
            '<o:shapelayout v:ext="edit"><o:idmap v:ext="edit" data="1"/></o:shapelayout>'
            '<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe">'
            '<v:stroke joinstyle="miter"/><v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype>'
            '<v:shape id="_x0000_s1025" type="#_x0000_t202" style="position:absolute;margin-left:48pt;'
            'margin-top:1.5pt;width:200pt;height:60pt;z-index:1;visibility:hidden" fillcolor="#ffffe1" '
            'o:insetmode="auto"><v:fill color2="#ffffe1"/><v:shadow on="t" color="black" obscured="t"/>'
            '<v:path o:connecttype="none"/><v:textbox style="mso-direction-alt:auto"><div style="text-align:left"></div>'
            '</v:textbox><x:ClientData ObjectType="Note"><x:MoveWithCells/><x:SizeWithCells/>'
            '<x:Anchor>1, 15, 0, 2, 4, 15, 4, 16</x:Anchor><x:AutoFill>False</x:AutoFill>'
            '<x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape></xml>',
    }
    return parts


def workbook_bytes():
    parts = workbook_parts(rows_of(make_patents()))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as book:
        for name in sorted(parts, key=lambda n: (n != "[Content_Types].xml", n)):
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            book.writestr(info, parts[name].encode("utf-8"))
    return parts, out.getvalue()


def main(argv):
    if len(argv) >= 2 and argv[1] == "--check":
        path = Path(argv[2]) if len(argv) > 2 else DEFAULT_OUT
        parts, _ = workbook_bytes()
        try:
            with zipfile.ZipFile(path) as book:
                stored = {name: book.read(name) for name in book.namelist()}
        except (OSError, zipfile.BadZipFile) as error:
            print("sample-workbook: %s: %s" % (path, error), file=sys.stderr)
            return 1
        # Parts, not zip bytes: another zlib may compress the same parts
        # into other bytes.
        expected = {name: text.encode("utf-8") for name, text in parts.items()}
        if stored != expected:
            differ = sorted(n for n in set(stored) | set(expected) if stored.get(n) != expected.get(n))
            print("sample-workbook: %s is not what scripts/sample-workbook.py writes (parts: %s); "
                  "run the script and commit the workbook" % (path, ", ".join(differ)), file=sys.stderr)
            return 1
        return 0
    path = Path(argv[1]) if len(argv) > 1 else DEFAULT_OUT
    _, data = workbook_bytes()
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    print("sample-workbook: wrote %s" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
