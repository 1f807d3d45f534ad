// Symbol visibility of the client library's public interface.
// Everything is built hidden by default; the classes that form the exported
// interface of libTvkApi.so are marked TVKAPI_API.
#pragma once

#define TVKAPI_API __attribute__((visibility("default")))
