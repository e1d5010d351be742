// The collector's set-up, its thread functions hidden from the shared libraries: the start-up check stops it.
int main() { return 0; }
