# The service files every request under the product name and refuses a name it does
# not accept (isValidGameName in server/Validation.cpp): letters, digits, blank, ".",
# "_" and "-", 1 to 64 of them. A build whose name the service would refuse stops at
# configure time. Also runs on its own: cmake -DFZ_PRODUCT_NAME=... -P this file.
string(LENGTH "${FZ_PRODUCT_NAME}" fz_product_name_length)
if(NOT FZ_PRODUCT_NAME MATCHES "^[A-Za-z0-9 ._-]+$" OR fz_product_name_length GREATER 64)
  message(FATAL_ERROR "FZ_PRODUCT_NAME \"${FZ_PRODUCT_NAME}\" is not a name the service accepts: "
                      "letters, digits, blank, \".\", \"_\" and \"-\", 1 to 64 characters")
endif()
