// The DLL file itself: module name, exports and ordinals, imports, entry point.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/cpu_features.h"
#include "tests/dll/conventions.h"
#include "tests/dll/dll.h"

namespace quorlin_test {

HMODULE QuorlinDll() {
  static HMODULE module = LoadLibraryA("Quorlin.dll");
  return module;
}

const void *Export(const char *name) {
  const void *address = reinterpret_cast<const void *>(GetProcAddress(QuorlinDll(), name));
  EXPECT_NE(address, nullptr) << name;
  return address;
}

namespace {

const uint8_t *Image() { return reinterpret_cast<const uint8_t *>(QuorlinDll()); }

const IMAGE_NT_HEADERS32 *HeadersOf(const uint8_t *image) {
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(image);
  return reinterpret_cast<const IMAGE_NT_HEADERS32 *>(image + dos->e_lfanew);
}

const IMAGE_NT_HEADERS32 *Headers() { return HeadersOf(Image()); }

const IMAGE_DATA_DIRECTORY &Directory(int index) {
  return Headers()->OptionalHeader.DataDirectory[index];
}

// The exports by name, with their ordinals.
const std::map<std::string, unsigned> kExports = {
    {"Function09", 1}, {"Function03", 2}, {"Function01", 3}, {"Function08", 4}, {"Function04", 5},
    {"Function07", 6}, {"Function02", 7}, {"Function05", 8}, {"Function06", 9},
};

TEST(Image, IsA32BitDll) {
  ASSERT_NE(QuorlinDll(), nullptr) << "Quorlin.dll not loaded: " << GetLastError();
  EXPECT_EQ(Headers()->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_TRUE(Headers()->FileHeader.Characteristics & IMAGE_FILE_DLL);
}

TEST(Image, ExportsByNameWithTheirOrdinals) {
  ASSERT_NE(QuorlinDll(), nullptr);
  const auto &dir = Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
  const auto *exports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(Image() + dir.VirtualAddress);
  EXPECT_STREQ(reinterpret_cast<const char *>(Image() + exports->Name), "Quorlin.DLL");
  // The base is the lowest ordinal exported: Function09's.
  EXPECT_EQ(exports->Base, 1u);
  const auto *names = reinterpret_cast<const DWORD *>(Image() + exports->AddressOfNames);
  const auto *ordinals = reinterpret_cast<const WORD *>(Image() + exports->AddressOfNameOrdinals);
  std::map<std::string, unsigned> found;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    found[reinterpret_cast<const char *>(Image() + names[i])] = ordinals[i] + exports->Base;
  }
  EXPECT_EQ(found, kExports);
  for (const auto &[name, ordinal] : kExports) {
    EXPECT_EQ(reinterpret_cast<const void *>(
                  GetProcAddress(QuorlinDll(), reinterpret_cast<LPCSTR>(uintptr_t{ordinal}))),
              Export(name.c_str()))
        << name;
  }
}

// The names imported from one module, from its lookup table (which the
// loader leaves as it was, unlike the address table it fills in).
std::set<std::string> ImportedNames(const IMAGE_IMPORT_DESCRIPTOR &module) {
  std::set<std::string> names;
  for (const auto *thunk =
           reinterpret_cast<const IMAGE_THUNK_DATA32 *>(Image() + module.OriginalFirstThunk);
       thunk->u1.AddressOfData != 0; ++thunk) {
    if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) {
      names.insert("ordinal " + std::to_string(IMAGE_ORDINAL32(thunk->u1.Ordinal)));
    } else {
      names.insert(
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(Image() + thunk->u1.AddressOfData)->Name);
    }
  }
  return names;
}

// No C runtime, libgcc or libstdc++ DLL: the library stands alone but for
// the system and the host's memory library, which it names by its exports so
// that a host can put its own in its place.
TEST(Image, ImportsFromTheSystemAndTheMemoryLibraryOnly) {
  ASSERT_NE(QuorlinDll(), nullptr);
  const auto &dir = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  std::map<std::string, std::set<std::string>> modules;
  for (const auto *d =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(Image() + dir.VirtualAddress);
       dir.VirtualAddress != 0 && d->Name != 0; ++d) {
    std::string name = reinterpret_cast<const char *>(Image() + d->Name);
    for (char &c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    modules[name] = ImportedNames(*d);
  }
  for (const auto &[m, names] : modules) {
    EXPECT_TRUE(m == "KERNEL32.DLL" || m == "TANDREL.DLL") << "unexpected import from " << m;
  }
  EXPECT_EQ(modules["TANDREL.DLL"], (std::set<std::string>{"AllocateMemory", "FreeMemory"}));
}

TEST(Image, EntryPointReturnsTrueForEveryReason) {
  ASSERT_NE(QuorlinDll(), nullptr);
  const void *entry = Image() + Headers()->OptionalHeader.AddressOfEntryPoint;
  for (uint32_t reason : {0u, 1u, 2u, 3u}) {
    const uint32_t args[] = {reinterpret_cast<uint32_t>(QuorlinDll()), reason, 0};
    CallRecord record;
    CallStack(entry, args, 3, &record);
    EXPECT_EQ(record.eax, 1u) << "reason " << reason;
    EXPECT_CONVENTIONS_KEPT(record);
  }
}

// A copy of the DLL file beside it, so that it loads as a module of its own
// whose attach has not run yet.
std::string CopyOfDll(const char *name) {
  char path[MAX_PATH];
  GetModuleFileNameA(QuorlinDll(), path, MAX_PATH);
  std::string copy(path);
  copy = copy.substr(0, copy.find_last_of("\\/") + 1) + name;
  EXPECT_TRUE(CopyFileA(path, copy.c_str(), FALSE)) << copy;
  return copy;
}

// Every byte of a module's writable sections: its table, its work area and
// whatever else it keeps.
std::vector<uint8_t> WritableData(HMODULE module) {
  const auto *image = reinterpret_cast<const uint8_t *>(module);
  const IMAGE_NT_HEADERS32 *nt = HeadersOf(image);
  const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(nt);
  std::vector<uint8_t> bytes;
  for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (!(section->Characteristics & IMAGE_SCN_MEM_WRITE)) continue;
    const uint8_t *start = image + section->VirtualAddress;
    bytes.insert(bytes.end(), start, start + section->Misc.VirtualSize);
  }
  return bytes;
}

void CallEntry(HMODULE module, uint32_t reason) {
  const auto *image = reinterpret_cast<const uint8_t *>(module);
  const IMAGE_NT_HEADERS32 *nt = HeadersOf(image);
  const uint32_t args[] = {reinterpret_cast<uint32_t>(module), reason, 0};
  CallRecord record;
  CallStack(image + nt->OptionalHeader.AddressOfEntryPoint, args, 3, &record);
  EXPECT_EQ(record.eax, 1u) << "reason " << reason;
  EXPECT_CONVENTIONS_KEPT(record);
}

// A copy mapped without its entry point run: reasons 0, 2 and 3 leave every
// writable byte and the priority class as they were; reason 1 then attaches.
TEST(Image, EntryPointDoesNothingButForProcessAttach) {
  const std::string path = CopyOfDll("QuorlinUnattached.dll");
  HMODULE copy = LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(copy, nullptr) << GetLastError();
  const std::vector<uint8_t> before = WritableData(copy);
  const DWORD priority_class = GetPriorityClass(GetCurrentProcess());
  for (uint32_t reason : {0u, 2u, 3u}) CallEntry(copy, reason);
  EXPECT_EQ(WritableData(copy), before);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), priority_class);
  // The copy's imports are not bound, so its attach may run only where it
  // stops before the priority functions: without 3DNow!. There it keeps every
  // default and changes one byte alone, the mark that the process attached,
  // which also shows that the comparison above sees the module's data.
  if (!ReadCpuFeatures().amd3dnow) {
    CallEntry(copy, 1);
    const std::vector<uint8_t> after = WritableData(copy);
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_EQ(changed, 1u);
  }
  FreeLibrary(copy);
  DeleteFileA(path.c_str());
}

TEST(Image, LoadingLeavesThePriorityClassAsItFoundIt) {
  const std::string path = CopyOfDll("QuorlinPriority.dll");
  for (DWORD before : {DWORD{BELOW_NORMAL_PRIORITY_CLASS}, DWORD{NORMAL_PRIORITY_CLASS}}) {
    ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), before));
    HMODULE copy = LoadLibraryA(path.c_str());
    ASSERT_NE(copy, nullptr) << GetLastError();
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), before);
    FreeLibrary(copy);
  }
  SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
  DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace quorlin_test
