// Embedding the engine through <corvane/corvane.hpp>: a record loop with held formulas, a host function and
// a barcode drawn by the program itself.
#include <corvane/corvane.hpp>

#include <cmath>
#include <cstdio>
#include <span>
#include <string>

int main() {
  std::printf("corvane %s\n", std::string(corvane::version()).c_str());
  corvane::Engine engine;

  // A function of the host, called by formulas like any library function. NumberOf reads each argument at its
  // decimal count, as the engine prints it and computes with it.
  engine.define("Discount", 2, [](std::span<const corvane::Value> args) {
    const double rate = corvane::NumberOf(args[1]) / 100.0;
    return corvane::Value::Number(corvane::NumberOf(args[0]) * (1.0 - rate), 2);
  });

  // Analysed once; arithmetic has no plan, so the Formula keeps the engine's compiled form instead.
  corvane::Record row({"QTY", "PRICE", "CUSTOMER", "DISCOUNT"});
  const std::size_t qty = row.index("QTY"), price = row.index("PRICE");
  const std::size_t customer = row.index("CUSTOMER"), discount = row.index("DISCOUNT");
  const corvane::Formula amount = engine.compile("Discount(QTY * PRICE, DISCOUNT)");
  const corvane::Formula label = engine.compile("IF(QTY * PRICE > 100, Upper(CUSTOMER), CUSTOMER)");

  struct Line {
    int qty;
    double price;
    const char* customer;
    int discount;
  };
  const Line lines[] = {{3, 19.95, "Dulces Tarvino", 0}, {12, 9.5, "Ferreteria Olmo", 10}, {1, 250, "Vesmora", 5}};
  double total = 0;
  for (const Line& line : lines) {
    row.set(qty, line.qty).set(price, corvane::Value::Number(line.price, 2));
    row.set(customer, line.customer).set(discount, line.discount);
    const corvane::Result a = amount.evaluate(row);
    const corvane::Result l = label.evaluate(row);
    if (!a.ok() || !l.ok()) {
      std::fprintf(stderr, "error: %s%s\n", a.error().c_str(), l.error().c_str());
      return 1;
    }
    std::printf("%-16s %10s\n", l.text().c_str(), a.text().c_str());
    total += a.number();  // the amount as printed, so the total is the sum of the printed lines
  }
  std::printf("%-16s %10.2f\n", "total", total);

  // A QR Code, drawn with two characters per module, quiet zone included.
  const corvane::Symbol qr = engine.barcode("https://example.com/invoice/2026-0042", "QR");
  if (!qr.ok()) return 1;
  const int quiet = qr.quietTop;
  for (int y = -quiet; y < static_cast<int>(qr.height()) + quiet; ++y) {
    std::string line;
    for (int x = -quiet; x < static_cast<int>(qr.width()) + quiet; ++x) {
      const bool inside = y >= 0 && x >= 0 && y < static_cast<int>(qr.height()) && x < static_cast<int>(qr.width());
      line += inside && qr.modules[y][x] ? "##" : "  ";
    }
    std::printf("%s\n", line.c_str());
  }
  // 3 * 19.95 + 12 * 9.5 * 0.9 + 250 * 0.95, to the cent
  return std::llround(total * 100) == 39995 ? 0 : 1;
}
