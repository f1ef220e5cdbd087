int main() { return 116; }
