export { FALLBACK_PROVIDER_ICON, monogram, PROVIDER_ICON_IDS, type ProviderIconId, providerIconId } from "./ids"
export { ProviderIcon, type ProviderIconProps } from "./provider-icon"
