// quillane_empty: a C++ program that does nothing, the baseline of process start.
int main() {
  return 0;
}
