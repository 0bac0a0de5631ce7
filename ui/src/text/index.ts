export { base64Decode, base64Encode } from "./base64"
export { checksum } from "./checksum"
export { getDirectory, getFilename, getFilenameTruncated } from "./path"
