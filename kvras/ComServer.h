// What every build of the dial-up component shares: the object's reference
// counting and interfaces, the class factory behind the DLL's exports, and the
// error objects that carry a failure's description to the caller.
#ifndef QUORBINET_KVRAS_COMSERVER_H
#define QUORBINET_KVRAS_COMSERVER_H

#include "kvras/IKvRas.h"

class CKvRasObject : public IKvRas, public ISupportErrorInfo
{
  public:
    CKvRasObject(const CKvRasObject&) = delete;
    CKvRasObject& operator=(const CKvRasObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

    HRESULT STDMETHODCALLTYPE Reserved() override { return E_NOTIMPL; }

  protected:
    CKvRasObject();
    virtual ~CKvRasObject();
    // Another interface that the object answers, or null.
    virtual void* OtherInterface(REFIID iid) { return nullptr; }

  private:
    LONG references = 1;
};

// The DLL's object, with one reference; null when memory ran out. Each build
// of the component defines it.
CKvRasObject* CreateKvRasObject();

// Success: no error object is left from an earlier call.
HRESULT Succeeded();
// Leaves an error object with description on the calling thread and returns
// E_FAIL.
HRESULT Failed(const char* description);

// Copies text into a caller's buffer of size bytes, cut to fit.
HRESULT CopyOut(const char* text, char* buffer, int size);

#endif
