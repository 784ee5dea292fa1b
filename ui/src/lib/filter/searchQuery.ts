// The filter tree as the platform's search text. The text goes into the preview search, the image
// probe and the bulk query, so a user's value must never change what the terms around it mean.
import type { RuleGroupType, RuleType } from 'react-querybuilder';

export type FilterRule = RuleType;
export type FilterGroup = RuleGroupType;

// Characters the search syntax reads as structure: a value holding any of them (or whitespace) is
// written as one quoted value. Inside the quotes only the backslash and the single quote are
// escaped, which is all the quoting needs to stay closed.
const NEEDS_QUOTES = /[\s'"():\\]/;

/** A rule value as search text: quoted with ' when it holds whitespace or a structural character. */
export function searchValue(value: unknown): string {
  const text = String(value);
  if (!NEEDS_QUOTES.test(text)) return text;
  return `'${text.replace(/[\\']/g, (c) => `\\${c}`)}'`;
}

const TERMS: Record<string, (f: string, v: string) => string> = {
  '=': (f, v) => `${f}:${v}`,
  '!=': (f, v) => `-${f}:${v}`,
  contains: (f, v) => `${f}:*${v}*`,
  notContains: (f, v) => `-${f}:*${v}*`,
  beginsWith: (f, v) => `${f}:${v}*`,
  doesNotBeginWith: (f, v) => `-${f}:${v}*`,
  '>': (f, v) => `${f}:>${v}`,
  '<': (f, v) => `${f}:<${v}`,
  '>=': (f, v) => `${f}:>=${v}`,
  '<=': (f, v) => `${f}:<=${v}`,
};

/** One rule as one term, or null when the rule says nothing (no field, no value, unknown operator). */
export function ruleToSearchTerm(rule: Pick<FilterRule, 'field' | 'operator' | 'value'>): string | null {
  const { field, operator } = rule;
  const value: unknown = rule.value;
  if (!field || value === undefined || value === null || value === '') return null;
  const term = Object.hasOwn(TERMS, operator) ? TERMS[operator] : undefined;
  return term ? term(field, searchValue(value)) : null;
}

function isGroup(item: unknown): item is FilterGroup {
  return typeof item === 'object' && item !== null && Array.isArray((item as FilterGroup).rules);
}

/**
 * The search text of a group: its parts joined by " OR " or " AND ", every nested group in
 * parentheses, a negated group as -( … ). The empty text restricts nothing.
 */
export function rulesToSearchQuery(group: FilterGroup): string {
  const parts: string[] = [];
  for (const item of group.rules) {
    if (typeof item !== 'object' || item === null) continue;
    if (isGroup(item)) {
      const inner = rulesToSearchQuery(item);
      if (inner) parts.push(`(${inner})`);
      continue;
    }
    const term = ruleToSearchTerm(item as FilterRule);
    if (term) parts.push(term);
  }
  const joined = parts.join(String(group.combinator ?? '').toLowerCase() === 'or' ? ' OR ' : ' AND ');
  return group.not && joined ? `-(${joined})` : joined;
}

/** True when the tree holds a rule at any depth (empty groups do not count). */
export function hasAnyRule(group: FilterGroup): boolean {
  return group.rules.some((item) => (isGroup(item) ? hasAnyRule(item) : typeof item === 'object' && item !== null));
}
