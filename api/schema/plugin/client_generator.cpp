#include "api/schema/plugin/client_generator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/zero_copy_stream.h>

namespace zorb::api::plugin {
namespace {

namespace pb = google::protobuf;

const std::set<std::string_view>& cppKeywords() {
  static const std::set<std::string_view> words = {
      "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char",
      "class", "concept", "const", "consteval", "constexpr", "continue", "co_await",
      "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "else", "enum",
      "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
      "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr", "operator",
      "or", "private", "protected", "public", "register", "requires", "return", "short",
      "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw", "true",
      "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
      "volatile", "while", "xor"};
  return words;
}

std::string stripProto(const std::string& name) {
  constexpr std::string_view suffix = ".proto";
  if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return name.substr(0, name.size() - suffix.size());
  }
  return name;
}

// "zorb_api.v2" -> "zorb_api::v2".
std::string cppNamespace(const std::string& package) {
  std::string out;
  for (char c : package) {
    if (c == '.') {
      out += "::";
    } else {
      out += c;
    }
  }
  return out;
}

// The C++ class protoc gives a message: nested names are joined by '_'.
std::string qualifiedClassName(const pb::Descriptor* message) {
  const std::string& package = message->file()->package();
  std::string local = message->full_name();
  if (!package.empty()) local = local.substr(package.size() + 1);
  for (char& c : local) {
    if (c == '.') c = '_';
  }
  std::string out = "::";
  if (!package.empty()) out += cppNamespace(package) + "::";
  return out + local;
}

std::string stringLiteral(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool isServerStream(const pb::MethodDescriptor* m) {
  return m->server_streaming() && !m->client_streaming();
}

struct Writer {
  std::string text;
  Writer& operator<<(std::string_view s) {
    text.append(s);
    return *this;
  }
};

void openNamespaces(Writer& w, const std::string& package) {
  if (!package.empty()) w << "namespace " << cppNamespace(package) << " {\n\n";
}

void closeNamespaces(Writer& w, const std::string& package) {
  if (!package.empty()) w << "}  // namespace " << cppNamespace(package) << "\n";
}

// Signatures of the two operations of a procedure, without "virtual", the
// class qualifier or a trailing "const".
struct Signatures {
  std::string callbackReturn, callbackParams;
  std::string awaitableReturn, awaitableParams;
};

Signatures signaturesOf(const pb::MethodDescriptor* m) {
  const std::string req = qualifiedClassName(m->input_type());
  const std::string resp = qualifiedClassName(m->output_type());
  Signatures s;
  if (isServerStream(m)) {
    const std::string args = req + ", " + resp;
    s.callbackReturn = "::zorb::rpc::ServerStream<" + args + ">";
    s.callbackParams = "::zorb::rpc::Headers headers, std::function<void(::zorb::rpc::StreamResult<" +
                       resp + ">)> onResult";
    s.awaitableReturn = "std::shared_ptr<::zorb::rpc::ServerStreamSequence<" + args + ">>";
    s.awaitableParams = "::zorb::rpc::Headers headers";
  } else {
    s.callbackReturn = "::zorb::rpc::Cancelable";
    s.callbackParams = req + " request, ::zorb::rpc::Headers headers, std::function<void(::zorb::rpc::UnaryResult<" +
                       resp + ">)> completion";
    s.awaitableReturn = "::zorb::rpc::UnaryTask<" + resp + ">";
    s.awaitableParams = req + " request, ::zorb::rpc::Headers headers";
  }
  return s;
}

// The .pb.h of the file that defines `message`.
std::string messageHeader(const pb::Descriptor* message) {
  return stripProto(message->file()->name()) + ".pb.h";
}

std::vector<const pb::MethodDescriptor*> methodsOf(const pb::FileDescriptor* file) {
  std::vector<const pb::MethodDescriptor*> methods;
  for (int i = 0; i < file->service_count(); ++i) {
    const pb::ServiceDescriptor* service = file->service(i);
    for (int j = 0; j < service->method_count(); ++j) methods.push_back(service->method(j));
  }
  return methods;
}

// The headers of the messages that `methods` take and return, sorted.
std::set<std::string> messageHeaders(const std::vector<const pb::MethodDescriptor*>& methods) {
  std::set<std::string> includes;
  for (const pb::MethodDescriptor* m : methods) {
    includes.insert(messageHeader(m->input_type()));
    includes.insert(messageHeader(m->output_type()));
  }
  return includes;
}

// "class X;" for every message the services take or return, by namespace.
void forwardDeclarations(Writer& w, const std::vector<const pb::MethodDescriptor*>& methods) {
  std::map<std::string, std::set<std::string>> byPackage;
  for (const pb::MethodDescriptor* m : methods) {
    for (const pb::Descriptor* message : {m->input_type(), m->output_type()}) {
      const std::string qualified = qualifiedClassName(message);
      const std::string& package = message->file()->package();
      const size_t skip = package.empty() ? 2 : cppNamespace(package).size() + 4;
      byPackage[package].insert(qualified.substr(skip));
    }
  }
  for (const auto& [package, classes] : byPackage) {
    if (!package.empty()) w << "namespace " << cppNamespace(package) << " {\n";
    for (const std::string& cls : classes) w << "class " << cls << ";\n";
    if (!package.empty()) w << "}  // namespace " << cppNamespace(package) << "\n";
  }
  w << "\n";
}

std::string declarationHeaderFor(const pb::FileDescriptor* file) {
  Writer w;
  w << "// Service clients of " << file->name() << ", written by protoc-gen-zorb. Do not edit.\n";
  if (file->service_count() == 0) {
    w << "// This file declares no service.\n#pragma once\n";
    return w.text;
  }
  w << "//\n"
       "// The client classes with the message types only declared: callers include\n"
       "// " << stripProto(file->name()) << ".zorb.h, which adds the messages.\n"
       "// Each client hands every call unchanged to the protocol client it was\n"
       "// built with; it keeps no other state, so any thread may call it at any time.\n"
       "#pragma once\n\n"
       "#include <functional>\n"
       "#include <memory>\n\n"
       "#include \"api/schema/method_descriptor.h\"\n"
       "#include \"platform/rpc/typed_calls.h\"\n\n";
  forwardDeclarations(w, methodsOf(file));
  openNamespaces(w, file->package());

  for (int i = 0; i < file->service_count(); ++i) {
    const pb::ServiceDescriptor* service = file->service(i);
    const std::string iface = service->name() + "ClientInterface";
    const std::string cls = service->name() + "Client";

    w << "// The operations of service " << service->full_name()
      << ": for each procedure its callback form, then its awaitable form.\n";
    w << "class " << iface << " {\n public:\n  virtual ~" << iface << "() = default;\n";
    for (int j = 0; j < service->method_count(); ++j) {
      const pb::MethodDescriptor* m = service->method(j);
      const Signatures s = signaturesOf(m);
      const std::string op = operationName(m->name());
      w << "\n  // " << m->name() << ": " << m->input_type()->full_name() << " -> "
        << m->output_type()->full_name() << (isServerStream(m) ? ", server stream" : ", unary")
        << ".\n";
      w << "  virtual " << s.callbackReturn << " " << op << "(" << s.callbackParams << ") const = 0;\n";
      w << "  virtual " << s.awaitableReturn << " " << op << "(" << s.awaitableParams << ") const = 0;\n";
    }
    w << "};\n\n";

    w << "// Client of " << service->full_name() << " on a shared protocol client.\n";
    w << "class " << cls << " final : public " << iface << " {\n public:\n";
    w << "  struct Metadata {\n    struct Methods {\n";
    for (int j = 0; j < service->method_count(); ++j) {
      const pb::MethodDescriptor* m = service->method(j);
      w << "      static constexpr ::zorb::api::MethodDescriptor " << operationName(m->name()) << "{"
        << stringLiteral(m->name()) << ", " << stringLiteral(service->full_name()) << ", "
        << (isServerStream(m) ? "::zorb::api::MethodKind::serverStream" : "::zorb::api::MethodKind::unary")
        << "};\n";
    }
    w << "    };\n  };\n\n";
    w << "  explicit " << cls << "(std::shared_ptr<::zorb::rpc::ProtocolClient> client);\n\n";
    w << "  const std::shared_ptr<::zorb::rpc::ProtocolClient>& client() const { return client_; }\n";
    for (int j = 0; j < service->method_count(); ++j) {
      const pb::MethodDescriptor* m = service->method(j);
      const Signatures s = signaturesOf(m);
      const std::string op = operationName(m->name());
      w << "\n  " << s.callbackReturn << " " << op << "(" << s.callbackParams << ") const override;\n";
      w << "  " << s.awaitableReturn << " " << op << "(" << s.awaitableParams << ") const override;\n";
    }
    w << "\n private:\n  std::shared_ptr<::zorb::rpc::ProtocolClient> client_;\n};\n\n";
  }
  closeNamespaces(w, file->package());
  return w.text;
}

std::string headerFor(const pb::FileDescriptor* file) {
  Writer w;
  w << "// Service clients of " << file->name() << ", written by protoc-gen-zorb. Do not edit.\n";
  if (file->service_count() == 0) {
    w << "// This file declares no service.\n#pragma once\n";
    return w.text;
  }
  w << "//\n"
       "// The clients are declared in " << stripProto(file->name()) << ".zorb.decl.h; this\n"
       "// header adds the messages they take and return.\n"
       "#pragma once\n\n";
  for (const std::string& inc : messageHeaders(methodsOf(file))) w << "#include \"" << inc << "\"\n";
  w << "#include \"" << stripProto(file->name()) << ".zorb.decl.h\"\n";
  return w.text;
}

void writeMethod(Writer& w, const pb::MethodDescriptor* m) {
  const pb::ServiceDescriptor* service = m->service();
  const std::string cls = service->name() + "Client";
  const Signatures s = signaturesOf(m);
  const std::string op = operationName(m->name());
  const std::string req = qualifiedClassName(m->input_type());
  const std::string resp = qualifiedClassName(m->output_type());
  const std::string path = stringLiteral("/" + service->full_name() + "/" + m->name());
  w << "\n" << s.callbackReturn << " " << cls << "::" << op << "(" << s.callbackParams << ") const {\n";
  if (isServerStream(m)) {
    w << "  return ::zorb::rpc::serverStream<" << req << ", " << resp << ">(*client_, " << path
      << ", std::move(headers), std::move(onResult));\n}\n";
    w << "\n" << s.awaitableReturn << " " << cls << "::" << op << "(" << s.awaitableParams << ") const {\n";
    w << "  return ::zorb::rpc::serverStreamSequence<" << req << ", " << resp << ">(*client_, "
      << path << ", std::move(headers));\n}\n";
  } else {
    w << "  return ::zorb::rpc::unary<" << resp << ">(*client_, " << path
      << ", ::zorb::rpc::Idempotency::IDEMPOTENCY_UNKNOWN, request, std::move(headers),"
         " std::move(completion));\n}\n";
    w << "\n" << s.awaitableReturn << " " << cls << "::" << op << "(" << s.awaitableParams << ") const {\n";
    w << "  return ::zorb::rpc::unaryAsync<" << resp << ">(*client_, " << path
      << ", ::zorb::rpc::Idempotency::IDEMPOTENCY_UNKNOWN, request, std::move(headers));\n}\n";
  }
}

// Source `part` of `parts`: the procedures from a contiguous share of the
// file's procedures, with the constructor of each service whose first
// procedure is among them. It includes only the messages of its procedures.
std::string sourceFor(const pb::FileDescriptor* file, int part, int parts) {
  const std::string base = stripProto(file->name());
  Writer w;
  w << "// Service clients of " << file->name() << ", written by protoc-gen-zorb. Do not edit.\n";
  const std::vector<const pb::MethodDescriptor*> all = methodsOf(file);
  const size_t first = all.size() * part / parts;
  const size_t last = all.size() * (part + 1) / parts;
  if (first == last) return w.text;
  const std::vector<const pb::MethodDescriptor*> methods(all.begin() + first, all.begin() + last);
  w << "// Procedures " << std::to_string(first + 1) << " to " << std::to_string(last) << " of "
    << std::to_string(all.size()) << ".\n";
  w << "#include \"" << base << ".zorb.decl.h\"\n\n#include <utility>\n\n";
  for (const std::string& inc : messageHeaders(methods)) w << "#include \"" << inc << "\"\n";
  w << "\n";
  if (!file->package().empty()) w << "namespace " << cppNamespace(file->package()) << " {\n";
  const pb::ServiceDescriptor* current = nullptr;
  for (const pb::MethodDescriptor* m : methods) {
    if (m->service() != current) {
      current = m->service();
      if (m->index() == 0) {
        const std::string cls = current->name() + "Client";
        w << "\n" << cls << "::" << cls << "(std::shared_ptr<::zorb::rpc::ProtocolClient> client)\n"
          << "    : client_(std::move(client)) {}\n";
      }
    }
    writeMethod(w, m);
  }
  w << "\n";
  closeNamespaces(w, file->package());
  return w.text;
}

// The number of source files asked for with the parameter "parts=N" (one
// without it); -1 when the parameter is malformed.
int partsFrom(const std::string& parameter) {
  if (parameter.empty()) return 1;
  constexpr std::string_view key = "parts=";
  if (parameter.compare(0, key.size(), key) != 0 || parameter.size() == key.size()) return -1;
  int parts = 0;
  for (size_t i = key.size(); i < parameter.size(); ++i) {
    const char c = parameter[i];
    if (c < '0' || c > '9' || parts > 1000) return -1;
    parts = parts * 10 + (c - '0');
  }
  return parts;
}

bool write(pb::compiler::GeneratorContext* context, const std::string& name, const std::string& text) {
  std::unique_ptr<pb::io::ZeroCopyOutputStream> out(context->Open(name));
  void* buffer = nullptr;
  int size = 0;
  size_t done = 0;
  while (done < text.size()) {
    if (!out->Next(&buffer, &size)) return false;
    const size_t n = std::min(static_cast<size_t>(size), text.size() - done);
    text.copy(static_cast<char*>(buffer), n, done);
    done += n;
    if (n < static_cast<size_t>(size)) out->BackUp(size - static_cast<int>(n));
  }
  return true;
}

}  // namespace

std::string operationName(const std::string& procedure) {
  std::string out;
  bool upperNext = false;
  for (char c : procedure) {
    if (c == '_') {
      upperNext = true;
      continue;
    }
    const auto uc = static_cast<unsigned char>(c);
    if (out.empty()) {
      out += static_cast<char>(std::tolower(uc));
    } else if (upperNext) {
      out += static_cast<char>(std::toupper(uc));
    } else {
      out += c;
    }
    upperNext = false;
  }
  if (cppKeywords().count(out) != 0) out += '_';
  return out;
}

bool ClientGenerator::Generate(const pb::FileDescriptor* file, const std::string& parameter,
                               pb::compiler::GeneratorContext* context, std::string* error) const {
  for (int i = 0; i < file->service_count(); ++i) {
    const pb::ServiceDescriptor* service = file->service(i);
    for (int j = 0; j < service->method_count(); ++j) {
      const pb::MethodDescriptor* m = service->method(j);
      if (m->client_streaming()) {
        *error = service->full_name() + "." + m->name() +
                 ": client and bidirectional streams are not supported by the RPC client";
        return false;
      }
    }
  }
  const int parts = partsFrom(parameter);
  if (parts < 0) {
    *error = "unknown parameter \"" + parameter + "\" (expected parts=N)";
    return false;
  }
  if (parts == 0 && file->service_count() > 0) {
    *error = file->name() + " declares services, but no source file was asked for (parts=0)";
    return false;
  }
  const std::string base = stripProto(file->name());
  bool ok = write(context, base + ".zorb.h", headerFor(file)) &&
            write(context, base + ".zorb.decl.h", declarationHeaderFor(file));
  for (int part = 0; ok && part < parts; ++part) {
    ok = write(context, base + ".zorb." + std::to_string(part) + ".cc", sourceFor(file, part, parts));
  }
  if (!ok) {
    *error = "cannot write the output files of " + file->name();
    return false;
  }
  return true;
}

}  // namespace zorb::api::plugin
