/** The platform's translatable resource types, in the order the screen offers them. */
export interface TranslationResourceType {
  value: string;
  label: string;
}

export const DEFAULT_RESOURCE_TYPE = 'PRODUCT';

export const translationResourceTypes: readonly TranslationResourceType[] = [
  { value: 'PRODUCT', label: 'Products' },
  { value: 'PRODUCT_OPTION', label: 'Product Options' },
  { value: 'PRODUCT_OPTION_VALUE', label: 'Product Option Values' },
  { value: 'COLLECTION', label: 'Collections' },
  { value: 'ARTICLE', label: 'Articles' },
  { value: 'BLOG', label: 'Blogs' },
  { value: 'PAGE', label: 'Pages' },
  { value: 'MENU', label: 'Menus' },
  { value: 'LINK', label: 'Menu Links' },
  { value: 'FILTER', label: 'Filters' },
  { value: 'METAOBJECT', label: 'Metaobjects' },
  { value: 'METAFIELD', label: 'Metafields' },
  { value: 'SELLING_PLAN', label: 'Selling Plans' },
  { value: 'SELLING_PLAN_GROUP', label: 'Selling Plan Groups' },
  { value: 'DELIVERY_METHOD_DEFINITION', label: 'Delivery Methods' },
  { value: 'PAYMENT_GATEWAY', label: 'Payment Gateways' },
  { value: 'SHOP', label: 'Shop' },
  { value: 'SHOP_POLICY', label: 'Shop Policies' },
  { value: 'EMAIL_TEMPLATE', label: 'Email Templates' },
  { value: 'PACKING_SLIP_TEMPLATE', label: 'Packing Slip Templates' },
  { value: 'MEDIA_IMAGE', label: 'Media Images (alt text)' },
  { value: 'ARTICLE_IMAGE', label: 'Article Images (alt text)' },
  { value: 'COLLECTION_IMAGE', label: 'Collection Images (alt text)' },
  { value: 'ONLINE_STORE_THEME', label: 'Theme' },
  { value: 'ONLINE_STORE_THEME_APP_EMBED', label: 'Theme — App Embeds' },
  { value: 'ONLINE_STORE_THEME_JSON_TEMPLATE', label: 'Theme — JSON Templates' },
  { value: 'ONLINE_STORE_THEME_LOCALE_CONTENT', label: 'Theme — Locale Content' },
  { value: 'ONLINE_STORE_THEME_SECTION_GROUP', label: 'Theme — Section Groups' },
  { value: 'ONLINE_STORE_THEME_SETTINGS_CATEGORY', label: 'Theme — Settings Categories' },
  { value: 'ONLINE_STORE_THEME_SETTINGS_DATA_SECTIONS', label: 'Theme — Settings Data Sections' },
];

export function resourceTypeLabel(value: string): string {
  return translationResourceTypes.find((t) => t.value === value)?.label ?? value;
}
