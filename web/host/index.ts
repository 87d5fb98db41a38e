export { isDesktopHost, invoke, invokeJson } from './host';
