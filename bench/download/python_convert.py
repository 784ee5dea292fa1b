#!/usr/bin/env python3
"""The reference the download bench measures itself against: a plain converter of the same result
file, written the straightforward way. Each line goes through json.loads; a line with a
"__parentId" joins the product before it; a complete product becomes one PRODUCT row and, with two
or more variants, one PRODUCT_VARIANT row per variant, written with csv.writer, each row with its
SHA-256 row hash. Metaobject ids become labels from a dict, as the download does with its cache.

    python_convert.py IN.jsonl OUT.csv HEADER...

Prints the number of rows written."""

import csv
import hashlib
import json
import sys

PRODUCT_PATHS = {
    "handle": ["handle"], "title": ["title"], "vendor": ["vendor"], "productType": ["productType"],
    "status": ["status"], "tags": ["tags"], "description": ["descriptionHtml"],
    "totalInventory": ["totalInventory"], "price": ["priceRangeV2", "minVariantPrice", "amount"],
    "compareAtPrice": ["compareAtPriceRange", "minVariantCompareAtPrice", "amount"],
}
VARIANT_PATHS = {
    "sku": ["sku"], "barcode": ["barcode"], "inventoryQuantity": ["inventoryQuantity"],
    "position": ["position"], "taxable": ["taxable"], "price": ["price"], "compareAtPrice": ["compareAtPrice"],
    "cost": ["inventoryItem", "unitCost", "amount"],
    "weight": ["inventoryItem", "measurement", "weight", "value"],
    "weightUnit": ["inventoryItem", "measurement", "weight", "unit"],
}


def text(v):
    if v is None:
        return ""
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, str):
        return v
    if isinstance(v, (int, float)):
        return str(v)
    return json.dumps(v, separators=(",", ":"), sort_keys=True, ensure_ascii=False)


def walk(obj, path):
    for key in path:
        if not isinstance(obj, dict):
            return None
        obj = obj.get(key)
    return obj


def mf_key(header):
    # "metafields.custom.material" -> "mf_custom_material", the alias the export query gives it.
    return "mf_" + header.split(".", 1)[1].replace(".", "_").lower()


def label(cell, labels):
    if cell.startswith("gid://"):
        return labels.get(cell, cell)
    if cell.startswith("["):
        items = json.loads(cell)
        return json.dumps([labels.get(i, i) if isinstance(i, str) else i for i in items], separators=(",", ":"),
                          ensure_ascii=False)
    return cell


def variant_cell(header, variant):
    if header in VARIANT_PATHS:
        return True, text(walk(variant, VARIANT_PATHS[header]))
    if header.startswith("option") and header[6:7].isdigit():
        k = int(header[6]) - 1
        opts = variant.get("selectedOptions") or []
        if k >= len(opts):
            return True, ""
        return True, text(opts[k].get("value" if header.endswith("Value") else "name"))
    if header == "inventoryTracked":
        tracked = walk(variant, ["inventoryItem", "tracked"])
        return True, "" if tracked is None else ("1" if tracked else "0")
    if header.startswith("variantMetafields."):
        return True, text(walk(variant, [mf_key(header), "value"]))
    return False, ""


def product_cell(header, product, images, labels):
    if header in PRODUCT_PATHS:
        return text(walk(product, PRODUCT_PATHS[header]))
    if header.startswith("image") and header[5:6].isdigit():
        k = int(header[5:].removesuffix("Src").removesuffix("Alt")) - 1
        if k >= len(images):
            return ""
        image = images[k]
        return text(image.get("altText") if header.endswith("Alt") else image.get("url"))
    if header.startswith("metafields."):
        return label(text(walk(product, [mf_key(header), "value"])), labels)
    return ""


def rows_of(product, variants, media, headers, labels):
    images = [m["image"] for m in media if isinstance(m.get("image"), dict) and m["image"].get("url")]
    only = variants[0] if len(variants) == 1 else None
    first = []
    for h in headers:
        found, cell = variant_cell(h, only) if only is not None else (False, "")
        first.append(cell if found else product_cell(h, product, images, labels))
    yield first, "PRODUCT", "", product.get("id", "")
    if len(variants) < 2:
        return
    for n, v in enumerate(variants, 1):
        row = []
        for h in headers:
            found, cell = variant_cell(h, v)
            row.append(cell if found else ("" if h.startswith(("metafields.", "image")) else
                                           product_cell(h, product, [], labels)))
        yield row, "PRODUCT_VARIANT", str(n), v.get("id", "")


def main():
    src, dst, headers = sys.argv[1], sys.argv[2], sys.argv[3:]
    labels = {}
    count = 0
    with open(src, encoding="utf-8") as inp, open(dst, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(headers + ["TYPE", "ORDER", "ID", "HASH", "COMMAND"])
        product, variants, media = None, [], []

        def flush():
            nonlocal count
            if product is None:
                return
            for cells, kind, order, rid in rows_of(product, variants, media, headers, labels):
                digest = hashlib.sha256("\x1f".join(cells + [order]).encode()).hexdigest()[:16]
                writer.writerow(cells + [kind, order, rid, digest, "UPDATE"])
                count += 1

        for line in inp:
            line = line.strip()
            if not line:
                continue
            obj = json.loads(line)
            parent = obj.get("__parentId")
            if isinstance(parent, str):
                if product is not None:
                    (variants if obj.get("id", "").startswith("gid://shopify/ProductVariant/") else media).append(obj)
                continue
            flush()
            product, variants, media = obj, [], []
        flush()
    print(count)


if __name__ == "__main__":
    main()
