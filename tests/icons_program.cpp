// A program that only carries icons, for the icon extractor's tests.
int main() { return 0; }
