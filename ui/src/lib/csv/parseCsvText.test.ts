import { describe, expect, it } from 'vitest';
import { parseCsvText } from './parseCsvText';
import { readCsvTableInSteps } from './parseCsvTextInSteps';

const records = (text: string) => {
  const { headers, rows } = parseCsvText(text);
  return headers.length === 0 ? [] : [headers, ...rows];
};

describe('parseCsvText records', () => {
  it.each<[string, string, string[][]]>([
    ['empty text', '', []],
    ['only line terminators', '\r\n\n\r\r\n\n', []],
    [
      'CRLF lines, final CRLF adds nothing',
      'a,b\r\n1,2\r\n',
      [
        ['a', 'b'],
        ['1', '2'],
      ],
    ],
    ['short and long rows keep their length', 'a,b,c\n1\n1,2,3,4', [['a', 'b', 'c'], ['1'], ['1', '2', '3', '4']]],
    ['empty lines vanish, before the header too', '\n\na\n\n\n\n1\n', [['a'], ['1']]],
    ['doubled quote inside quotes', '"say ""hi"""\n', [['say "hi"']]],
    ['quoted cell spanning lines, record goes on', 'a,"x\r\ny",b\nc', [['a', 'x\r\ny', 'b'], ['c']]],
    ['lone CR ends a record', 'a\rb', [['a'], ['b']]],
    ['CR CR LF is two terminators', 'a\r\r\nb', [['a'], ['b']]],
    ['line of a pair of quotes vanishes', '""\nvalue', [['value']]],
    ['trailing comma gives a last empty cell', 'a,b,\n1', [['a', 'b', ''], ['1']]],
    ['line of commas is a record of empty cells', 'h\n,,', [['h'], ['', '', '']]],
    ['line of one blank counts', 'h\n \n', [['h'], [' ']]],
    ['blanks around a quoted section belong to the cell', ' "a" ,b', [[' a ', 'b']]],
    ['semicolons and tabs are not delimiters', 'a;b\tc\n', [['a;b\tc']]],
    ['BOM stays in the first header', '\uFEFFid,x\n', [['\uFEFFid', 'x']]],
    ['header names as written, duplicates kept', 'id,ID, id,id', [['id', 'ID', ' id', 'id']]],
    ['comma and LF inside quotes', '"a,b\nc",d', [['a,b\nc', 'd']]],
    ['empty quoted cells between commas', '"",x,""', [['', 'x', '']]],
    ['non-ASCII text passes through', 'é,"日本"\n😀', [['é', '日本'], ['😀']]],
  ])('%s', (_name, text, expected) => {
    expect(records(text)).toEqual(expected);
  });

  it.each<[string, string, string[][]]>([
    ['quote in mid-cell opens a section', 'ab"c,d"e', [['abc,de']]],
    ['characters after a closing quote go on', '"ab"cd', [['abcd']]],
    ['two quotes in an unquoted cell add nothing', 'ab""c', [['abc']]],
    ['unterminated quote runs to the end', 'a,"b\nc,d\n', [['a', 'b\nc,d\n']]],
  ])('grammar kept for malformed quoting: %s', (_name, text, expected) => {
    expect(records(text)).toEqual(expected);
  });
});

describe('parseCsvText quote issues', () => {
  it.each<[string, string, { kind: string; line: number; record: number }[]]>([
    ['well-formed file has none', 'a,"b ""q"""\n"x\ny",z\n', []],
    [
      'stray quote in an unquoted cell',
      'id,title\n1,5" pipe\n2,ok\n',
      [
        { kind: 'stray', line: 2, record: 1 },
        { kind: 'unterminated', line: 2, record: 1 },
      ],
    ],
    ['stray quote that closes later still reported', 'h\nab"c\nd"e\nf', [{ kind: 'stray', line: 2, record: 1 }]],
    ['quote reopening after a closed section', 'h\n"a" "b"', [{ kind: 'stray', line: 2, record: 1 }]],
    ['unterminated at cell start', 'h\r\nx\r\n"open\r\nmore', [{ kind: 'unterminated', line: 3, record: 2 }]],
    [
      'lines counted across a quoted line break',
      'h\n"a\nb",c\nd,e"f',
      [
        { kind: 'stray', line: 4, record: 2 },
        { kind: 'unterminated', line: 4, record: 2 },
      ],
    ],
    [
      'empty lines count as lines, not records',
      '\n\nh\n\nx"',
      [
        { kind: 'stray', line: 5, record: 1 },
        { kind: 'unterminated', line: 5, record: 1 },
      ],
    ],
  ])('%s', (_name, text, expected) => {
    const issues = parseCsvText(text).quoteIssues.map(({ kind, line, record }) => ({ kind, line, record }));
    expect(issues).toEqual(expected);
  });

  it('the stray quote is the one where the rows merged', () => {
    const text = 'id,title\n1,5" pipe\n2,ok\n3,"x"\n';
    const parsed = parseCsvText(text);
    const [issue] = parsed.quoteIssues;
    expect(parsed.rows).toHaveLength(1);
    expect(issue?.offset).toBe(text.indexOf('"'));
  });
});

// A small seeded generator keeps the property cases the same from run to run.
function generator(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const ALPHABET = ['a', 'Z', '0', ' ', ',', '"', '\n', '\r', '\r\n', '\t', ';', 'é', '日', '😀', '\uFEFF'];

function quote(cell: string): string {
  return /[",\r\n]/.test(cell) || cell === '' ? `"${cell.replaceAll('"', '""')}"` : cell;
}

describe('parseCsvText round trip', () => {
  it('RFC-quoted cells parse back to the same cells', () => {
    const rand = generator(20);
    for (let trial = 0; trial < 300; trial++) {
      const width = 1 + Math.floor(rand() * 5);
      const table: string[][] = [];
      const rowsCount = 1 + Math.floor(rand() * 6);
      for (let r = 0; r < rowsCount; r++) {
        const row: string[] = [];
        for (let c = 0; c < width; c++) {
          let cell = '';
          const len = Math.floor(rand() * 6);
          for (let k = 0; k < len; k++) cell += ALPHABET[Math.floor(rand() * ALPHABET.length)] ?? '';
          row.push(cell);
        }
        // A record of one empty cell is dropped by the grammar, like an empty line.
        if (row.length === 1 && row[0] === '') row[0] = 'a';
        table.push(row);
      }
      const eol = rand() < 0.5 ? '\n' : '\r\n';
      const text = table.map((row) => row.map(quote).join(',')).join(eol) + (rand() < 0.5 ? eol : '');
      const parsed = parseCsvText(text);
      expect([parsed.headers, ...parsed.rows]).toEqual(table);
      expect(parsed.quoteIssues).toEqual([]);
    }
  });
});

describe('readCsvTableInSteps', () => {
  it.each([1, 2, 3, 7])('gives the same records as one pass with steps of %i characters', async (step) => {
    const texts = [
      'a,"b\r\nc"\r\nd,""""\r\n\r\n',
      'x\r',
      'x\r\ny',
      'ab"c,d"e\n"open',
      'h\n"a" "b",c\n',
      ',\n""\n "q" \n',
    ];
    for (const text of texts) {
      const { table, quoteIssues } = await readCsvTableInSteps(text, step);
      expect({ headers: table.headers, rows: table.rows(), quoteIssues }).toEqual(parseCsvText(text));
    }
  });

  it('reads single cells and slices of rows as the rows hold them', async () => {
    const { table } = await readCsvTableInSteps('id,"t, 1",x\n1,"a ""b""",\n\n2\n,"",3,4\n', 2);
    expect(table.length).toBe(3);
    const cells = [0, 1, 2].map((r) => [-1, 0, 1, 2, 3].map((c) => table.cell(r, c)));
    expect(cells).toEqual([
      ['', '1', 'a "b"', '', ''],
      ['', '2', '', '', ''],
      ['', '', '', '3', '4'],
    ]);
    expect(table.cell(3, 0)).toBe('');
    expect(table.slice(1, 3)).toEqual([['2'], ['', '', '3', '4']]);
    expect(table.row(0)).toEqual(['1', 'a "b"', '']);
  });

  it('holds the cells of a table longer than its blocks of offsets', async () => {
    // Two cells a record: the empty line after row 32,766 would be cell 65,536, the first of the
    // second block, and is dropped; the next row's cells take its place.
    const lines = ['id,v', ...Array.from({ length: 70_000 }, (_, i) => (i % 2 ? `${i},v ${i}` : `${i},"v ${i}"`))];
    lines.splice(32_768, 0, '');
    const { table } = await readCsvTableInSteps(lines.join('\n'), 1 << 16);
    expect(table.length).toBe(70_000);
    const cell = (r: number) => [String(r), `v ${r}`];
    for (const r of [0, 32_766, 32_767, 32_768, 65_534, 65_535, 65_536, 69_999]) expect(table.row(r)).toEqual(cell(r));
    expect(table.cell(69_999, 1)).toBe('v 69999');
    expect(table.cell(70_000, 0)).toBe('');
    const json: string[] = [];
    table.appendRowsJson(32_760, 32_775, json);
    expect(`[${json.join('')}]`).toBe(JSON.stringify(table.slice(32_760, 32_775)));
    expect(table.slice(32_760, 32_775)).toEqual(Array.from({ length: 15 }, (_, i) => cell(32_760 + i)));
  });
});

describe('parseCsvText on a 20 MB text', () => {
  // A reader that grows cells by copying them, or rebuilds its record lists,
  // would not finish here in hours; a linear one takes about a second. The
  // generous limit is for a busy machine: this guards against quadratic work,
  // it measures no speed (the benchmark under bench/ does).
  it('reads long quoted cells and many rows in one linear pass', { timeout: 120_000 }, () => {
    const bigCell = '""x,\n'.repeat(1_000_000);
    const row = 'gid://shopify/Product/1,Some title,"a ""quoted"" word, and more",12.50,,TRUE';
    const text = `"${bigCell}"\n${`${row}\n`.repeat(200_000)}`;
    expect(text.length).toBeGreaterThan(19_000_000);
    const parsed = parseCsvText(text);
    expect(parsed.headers).toEqual(['"x,\n'.repeat(1_000_000)]);
    expect(parsed.rows).toHaveLength(200_000);
    expect(parsed.rows[199_999]).toEqual([
      'gid://shopify/Product/1',
      'Some title',
      'a "quoted" word, and more',
      '12.50',
      '',
      'TRUE',
    ]);
    expect(parsed.quoteIssues).toEqual([]);
  });
});
