"""Barcodes as objects: modules, rows and SVG, decoded by the decoder the C++ barcode tests use (libzxing)."""
import re

import pytest

import corvane

zxingcpp = pytest.importorskip("zxingcpp", reason="python3-zxing-cpp (scripts/install-deps.sh)")
numpy = pytest.importorskip("numpy")

ENGINE = corvane.Engine()


def image(symbol, scale=4, bar_height=40):
    """Grey pixels of a symbol with its quiet zones: 0 dark, 255 light; linear rows drawn bar_height tall."""
    left, right, top, bottom = symbol.quiet_zones
    rows = symbol.modules * (bar_height if symbol.linear else 1)
    if symbol.linear:
        top = bottom = 10
    dark = numpy.array(rows, dtype=bool)
    dark = numpy.pad(dark, ((top, bottom), (left, right)), constant_values=False)
    grey = numpy.where(dark, 0, 255).astype(numpy.uint8)
    return numpy.kron(grey, numpy.ones((scale, scale), dtype=numpy.uint8))


@pytest.mark.parametrize(
    "content, kind, fmt, decoded",
    [
        ("https://example.com/corvane?id=42", "QR", "QRCode", None),
        ("corvane report 2026", "DataMatrix", "DataMatrix", None),
        ("123456789012", "EAN13", "EAN13", "1234567890128"),
        ("CORVANE-128", "CODE128", "Code128", None),
    ],
)
def test_symbols_decode_to_their_content(content, kind, fmt, decoded):
    symbol = ENGINE.barcode(content, kind)
    assert symbol.ok, symbol.error
    result = zxingcpp.read_barcode(image(symbol))
    assert result is not None and result.valid
    assert result.format.name == fmt
    assert result.text == (decoded or content)


def test_modules_rows_and_svg_agree():
    qr = ENGINE.barcode("corvane", "QR")
    assert (qr.width, qr.height, qr.type) == (21, 21, "QR")
    assert qr.rows() == ["".join("1" if m else "0" for m in row) for row in qr.modules]
    svg = qr.svg(scale=3)
    assert svg.startswith("<?xml") and "<svg" in svg and 'width="' in svg
    ean = ENGINE.barcode("123456789012", "EAN13")
    assert ean.linear and ean.text == "1234567890128" and ean.rows()[0].startswith("101")
    digits = re.findall(r"<text[^>]*>([^<]*)</text>", ean.svg())
    assert "".join(digits) == "1234567890128"  # the human-readable text, digit by digit
    with pytest.raises(ValueError):
        qr.svg(scale=0)


def test_refusals_are_symbols_with_an_error():
    refused = ENGINE.barcode("12AB", "EAN13")
    assert not refused.ok and refused.error
    assert refused.modules == [] and refused.rows() == []
    with pytest.raises(ValueError):
        refused.svg()
    # A formula's Barcode() answers the description hash as a dict.
    described = ENGINE.evaluate('Barcode("12345670", "EAN8")').value
    assert isinstance(described, dict) and described["texto"] == "12345670"


def test_options_reach_the_builder():
    narrow = ENGINE.barcode("corvane workbench", "PDF417FULL", "columns=2")
    wide = ENGINE.barcode("corvane workbench", "PDF417FULL", "columns=6")
    assert narrow.ok and wide.ok, (narrow.error, wide.error)
    assert narrow.width < wide.width
    assert zxingcpp.read_barcode(image(wide)).text == "corvane workbench"
