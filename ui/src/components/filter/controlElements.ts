import type { ControlElementsProp, FullField } from 'react-querybuilder';
import { AddActionButton, PlainAction, RemoveActionButton } from './actions';
import { AttributeSelector } from './AttributeSelector';
import { FilterValueEditor } from './FilterValueEditor';

/** The editor's controls, the same on both export screens. */
export const filterControlElements: ControlElementsProp<FullField, string> = {
  actionElement: PlainAction,
  addRuleAction: AddActionButton,
  addGroupAction: AddActionButton,
  removeRuleAction: RemoveActionButton,
  removeGroupAction: RemoveActionButton,
  fieldSelector: AttributeSelector,
  operatorSelector: AttributeSelector,
  combinatorSelector: AttributeSelector,
  valueSelector: AttributeSelector,
  valueEditor: FilterValueEditor,
};
