// The page's entry: everything the program is starts in app.
import './app/root';
