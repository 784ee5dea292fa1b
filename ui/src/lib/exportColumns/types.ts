/** A flattened preview row: product fields, "metafields.*" and "variantMetafields.*" entries. */
export type PreviewRow = Record<string, unknown>;

/** One entry of an export's column catalogue. */
export interface ExportColumn {
  /** The CSV header, also the selection key. */
  key: string;
  label: string;
  group: string;
  /** The type tag shown in the preview header. */
  type: string;
  align?: 'right';
  /** The preview cell's text. */
  render: (row: PreviewRow) => string;
}
