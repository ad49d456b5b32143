#pragma once

// Every form lives in one global instance named like its class without the
// leading T (FormLayer for TFormLayer), created once at start-up and
// destroyed at exit.

namespace gesk {

// Makes the instance unless it exists.
template <class T>
void CreateFormInstance(T*& instance) {
  if (!instance) instance = new T;
}

template <class T>
void DestroyFormInstance(T*& instance) {
  delete instance;
  instance = nullptr;
}

}  // namespace gesk
