#!/usr/bin/env python3
"""The reference the download bench measures itself against: the converter a user would write for
this export, the plain way. Each line goes through json.loads; a line with "__parentId" joins the
product before it (a variant, or a media line with its image); a complete product becomes one
PRODUCT row and, with two or more variants, one PRODUCT_VARIANT row per variant, written with
csv.writer, each row with its SHA-256 row hash. Metaobject ids in product metafields become their
labels from a dict, as the download takes them from its cache.

    python_convert.py IN.jsonl OUT.csv LABELS.json [HEADER...]

LABELS.json is one object: metaobject id -> label. The headers, when given, must be the
converter's own columns (the bench passes those its export recorded). Prints the rows written."""

import csv
import hashlib
import json
import sys

HEADERS = [
    "handle", "title", "vendor", "productType", "status", "tags", "description", "price", "compareAtPrice",
    "totalInventory", "sku", "barcode", "inventoryQuantity", "position", "taxable", "option1Name", "option1Value",
    "option2Name", "option2Value", "cost", "weight", "weightUnit", "inventoryTracked", "image1Src", "image1Alt",
    "image2Src", "image2Alt", "image3Src", "image3Alt", "image4Src", "image5Src", "metafields.custom.material",
    "metafields.custom.colors", "metafields.custom.care", "variantMetafields.custom.fabric",
]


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


def rows_of(p, variants, images, labels):
    """(cells, type, order, id) of each row of one product."""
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
        yield cells + image_cells(images) + metafields + [text(get(v, "mf_custom_fabric", "value"))], "PRODUCT", "", p["id"]
        return
    price = text(get(p, "priceRangeV2", "minVariantPrice", "amount"))
    compare = text(get(p, "compareAtPriceRange", "minVariantCompareAtPrice", "amount"))
    yield head + [price, compare, total] + [""] * 13 + image_cells(images) + metafields + [""], "PRODUCT", "", p["id"]
    for n, v in enumerate(variants, 1):
        cells = head + [text(v.get("price")), text(v.get("compareAtPrice")), total] + variant_cells(v)
        yield cells + [""] * 11 + [text(get(v, "mf_custom_fabric", "value"))], "PRODUCT_VARIANT", str(n), v["id"]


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
            for cells, kind, order, rid in rows_of(product, variants, images, labels):
                digest = hashlib.sha256("\x1f".join(cells + [order]).encode()).hexdigest()[:16]
                writer.writerow(cells + [kind, order, rid, digest, "UPDATE"])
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
