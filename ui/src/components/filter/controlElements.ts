import { createElement } from 'react';
import type { ControlElementsProp, FullField, VersatileSelectorProps } from 'react-querybuilder';
import { AddActionButton, PlainAction, RemoveActionButton } from './actions';
import { AttributeSelector } from './AttributeSelector';
import { FilterValueEditor } from './FilterValueEditor';

/** The chooser of one part of a rule, named after that part. */
const chooser = (chooses: string) => {
  const Chooser = (props: VersatileSelectorProps) => createElement(AttributeSelector, { ...props, chooses });
  Chooser.displayName = `${chooses}Selector`;
  return Chooser;
};

/** The editor's controls, the same on both export screens. */
export const filterControlElements: ControlElementsProp<FullField, string> = {
  actionElement: PlainAction,
  addRuleAction: AddActionButton,
  addGroupAction: AddActionButton,
  removeRuleAction: RemoveActionButton,
  removeGroupAction: RemoveActionButton,
  fieldSelector: chooser('Field'),
  operatorSelector: chooser('Operator'),
  combinatorSelector: chooser('Combinator'),
  valueSelector: chooser('Value'),
  valueEditor: FilterValueEditor,
};
