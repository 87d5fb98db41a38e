#pragma once
// Serves quilby://localhost/ from the embedded files, with the policy on every HTML answer.
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace quilby::web {
class WebFileProvider;
}

namespace quilby::framework {

class SchemeHandler {
  public:
    explicit SchemeHandler(const web::WebFileProvider& files) : files_(files) {}
    void register_with(WebKitWebContext* context);

  private:
    static void on_request(WebKitURISchemeRequest* request, void* self);
    void answer(WebKitURISchemeRequest* request) const;
    const web::WebFileProvider& files_;
};

}  // namespace quilby::framework
