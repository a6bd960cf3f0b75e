// Program entry; the application shell replaces this as it lands.
int main() { return 0; }
