#!/usr/bin/env python3
"""The reference the download bench measures itself against: the converter a user would write for
this export, the plain way. Each line goes through json.loads; a line with "__parentId" joins the
product before it (a variant, or a media line with its image); a complete product becomes one
PRODUCT row and, with two or more variants, one PRODUCT_VARIANT row per variant, written with
csv.writer, each row with its row hash ("v2:" and the first 16 hex digits of the SHA-256 of its
non-empty cells by column name, numbers by value). Metaobject ids in product metafields become their
labels from a dict, as the download takes them from its cache.

    python_convert.py IN.jsonl OUT.csv LABELS.json [HEADER...]

LABELS.json is one object: metaobject id -> label. The headers, when given, must be the
converter's own columns (the bench passes those its export recorded). Prints the rows written."""

import csv
import hashlib
import json
import re
import sys

HEADERS = [
    "handle", "title", "vendor", "productType", "status", "tags", "description", "price", "compareAtPrice",
    "totalInventory", "sku", "barcode", "inventoryQuantity", "position", "taxable", "option1Name", "option1Value",
    "option2Name", "option2Value", "cost", "weight", "weightUnit", "inventoryTracked", "image1Src", "image1Alt",
    "image2Src", "image2Alt", "image3Src", "image3Alt", "image4Src", "image5Src", "metafields.custom.material",
    "metafields.custom.colors", "metafields.custom.care", "variantMetafields.custom.fabric",
]


NUMBER_COLUMNS = {"price", "compareAtPrice", "cost", "weight", "inventoryQuantity", "totalInventory", "variantsCount",
                  "position", "ORDER"}
NUMBER = re.compile(r"([+-]?)([0-9]*)(?:\.([0-9]*))?")


def canonical(cell, kind):
    if kind == "number":
        m = NUMBER.fullmatch(cell.strip())
        if m and (m.group(2) or m.group(3)):
            whole, fraction = m.group(2).lstrip("0"), (m.group(3) or "").rstrip("0")
            sign = "-" if m.group(1) == "-" and (whole or fraction) else ""
            return sign + (whole or "0") + ("." + fraction if fraction else "")
    elif kind == "boolean" and cell.strip().lower() in ("true", "false"):
        return cell.strip().lower()
    return cell.replace("\r\n", "\n")


def kind_of(header, metafield_types):
    if header in metafield_types:
        t = metafield_types[header]
        return "number" if t in ("number_integer", "number_decimal") else "boolean" if t == "boolean" else "text"
    if header.startswith("metafields.") or header.startswith("variantMetafields."):
        return "text"
    return "number" if header in NUMBER_COLUMNS else "boolean" if header == "taxable" else "text"


def row_hash(cells, order, metafield_types):
    names = HEADERS + ["ORDER"]
    values = cells + [order]
    joined = ""
    for i in sorted(range(len(names)), key=lambda i: names[i]):
        if values[i]:
            joined += names[i] + "\x1e" + canonical(values[i], kind_of(names[i], metafield_types)) + "\x1f"
    return "v2:" + hashlib.sha256(joined.encode()).hexdigest()[:16]


def text(v):
    if v is None:
        return ""
    if v is True:
        return "true"
    if v is False:
        return "false"
    if isinstance(v, (str, int, float)):
        return str(v)
    return json.dumps(v, separators=(",", ":"), ensure_ascii=False)


def get(obj, *keys):
    for key in keys:
        if not isinstance(obj, dict):
            return None
        obj = obj.get(key)
    return obj


def labelled(value, labels):
    if value.startswith("["):
        return json.dumps([labels.get(i, i) for i in json.loads(value)], separators=(",", ":"), ensure_ascii=False)
    return labels.get(value, value)


def variant_cells(v, default_only=False):
    # A product that has only its default variant shows no option columns.
    options = ([] if default_only else v.get("selectedOptions") or []) + [{}, {}]
    tracked = get(v, "inventoryItem", "tracked")
    return [
        text(v.get("sku")), text(v.get("barcode")), text(v.get("inventoryQuantity")), text(v.get("position")),
        text(v.get("taxable")), text(options[0].get("name")), text(options[0].get("value")),
        text(options[1].get("name")), text(options[1].get("value")), text(get(v, "inventoryItem", "unitCost", "amount")),
        text(get(v, "inventoryItem", "measurement", "weight", "value")),
        text(get(v, "inventoryItem", "measurement", "weight", "unit")),
        "" if tracked is None else ("1" if tracked else "0"),
    ]


def image_cells(images):
    def cell(k, key):
        return text(images[k].get(key)) if k < len(images) else ""
    return [cell(0, "url"), cell(0, "altText"), cell(1, "url"), cell(1, "altText"), cell(2, "url"),
            cell(2, "altText"), cell(3, "url"), cell(4, "url")]


def types_of(p, v):
    """The metafield columns' types on a row of product `p` (and variant `v`)."""
    types = {}
    for header, obj, alias in (("metafields.custom.material", p, "mf_custom_material"),
                               ("metafields.custom.colors", p, "mf_custom_colors"),
                               ("metafields.custom.care", p, "mf_custom_care"),
                               ("variantMetafields.custom.fabric", v, "mf_custom_fabric")):
        t = get(obj, alias, "type") if obj is not None else None
        if isinstance(t, str):
            types[header] = t
    return types


def rows_of(p, variants, images, labels):
    """(cells, type, order, id, metafield types) of each row of one product."""
    head = [text(p.get("handle")), text(p.get("title")), text(p.get("vendor")), text(p.get("productType")),
            text(p.get("status")), text(p.get("tags")), text(p.get("descriptionHtml"))]
    metafields = [text(get(p, "mf_custom_material", "value")),
                  labelled(text(get(p, "mf_custom_colors", "value")), labels),
                  labelled(text(get(p, "mf_custom_care", "value")), labels)]
    total = text(p.get("totalInventory"))
    if len(variants) == 1:
        v = variants[0]
        cells = head + [text(v.get("price")), text(v.get("compareAtPrice")), total]
        cells += variant_cells(v, p.get("hasOnlyDefaultVariant") is True)
        yield (cells + image_cells(images) + metafields + [text(get(v, "mf_custom_fabric", "value"))], "PRODUCT", "",
               p["id"], types_of(p, v))
        return
    price = text(get(p, "priceRangeV2", "minVariantPrice", "amount"))
    compare = text(get(p, "compareAtPriceRange", "minVariantCompareAtPrice", "amount"))
    yield (head + [price, compare, total] + [""] * 13 + image_cells(images) + metafields + [""], "PRODUCT", "", p["id"],
           types_of(p, None))
    for n, v in enumerate(variants, 1):
        cells = head + [text(v.get("price")), text(v.get("compareAtPrice")), total] + variant_cells(v)
        yield (cells + [""] * 11 + [text(get(v, "mf_custom_fabric", "value"))], "PRODUCT_VARIANT", str(n), v["id"],
               types_of(None, v))


def main():
    src, dst, labels_file, headers = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    if headers and headers != HEADERS:
        sys.exit("the export's columns are not this converter's")
    with open(labels_file, encoding="utf-8") as f:
        labels = json.load(f)
    count = 0
    with open(src, encoding="utf-8") as inp, open(dst, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(HEADERS + ["TYPE", "ORDER", "id", "HASH", "COMMAND"])

        def flush():
            nonlocal count
            if product is None:
                return
            for cells, kind, order, rid, types in rows_of(product, variants, images, labels):
                writer.writerow(cells + [kind, order, rid, row_hash(cells, order, types), "UPDATE"])
                count += 1

        product, variants, images = None, [], []
        for line in inp:
            if not line.strip():
                continue
            obj = json.loads(line)
            if "__parentId" in obj:
                if "image" in obj:
                    if get(obj, "image", "url"):
                        images.append(obj["image"])
                else:
                    variants.append(obj)
                continue
            flush()
            product, variants, images = obj, [], []
        flush()
    print(count)


if __name__ == "__main__":
    main()
